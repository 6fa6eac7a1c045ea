// The memory-image commands RD and WR: target memory to and from host files, as Motorola
// S-records or as plain binary, with the console percentage, ESC and a completion line.
//
//   RD file[,offset]   S-records (by the extension "S" or "MX", or by the file's first lines),
//                      every address moved by the offset
//   RD file,address    binary, written from the address on
//   WR file,start,end[,offset]
//                      the inclusive range; S-records for the extensions "S" and "MX" (their
//                      addresses less the offset), binary otherwise
//
// A record reaches the target only once it has been checked in whole, and nothing is written
// outside the memory map: the transfer stops there with the map error.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr size_t kImageNameSize = 256;  // with its NUL
inline constexpr uint32_t kBinaryPieceBytes = 512;
inline constexpr uint32_t kImageReadBlockBytes = 1024;  // WR's reads of target memory
inline constexpr uint32_t kS3RecordDataBytes = 32;

// Skips blanks and copies the file name at CommandCursor up to ',' or the end, upper-cased
// (the byte after a double-byte lead byte unchanged), trailing blanks dropped; the cursor stops
// at the ','. `extension` is the position after the name's last '.' (the name's end when it has
// none). False when the name is empty or does not fit.
bool ReadImageFileName(char* buffer, size_t size, size_t* extension);

void ReadImageCommand();   // RD
void WriteImageCommand();  // WR

// InstallMemoryImageCommands and ResetMemoryImages (which closes an image file a broken-off
// transfer left open) are in symbols/load_services.h.
