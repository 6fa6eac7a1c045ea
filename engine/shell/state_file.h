// The state file "ZVNZ850UZO1C.DAT": the command history, the function-key texts and the
// expression macros, kept between runs in the working directory.
#pragma once
#include <cstddef>
#include <string>

#include "engine/host_services.h"

// kStateFileName and kMemoFileName: engine/host_services.h.
constexpr size_t kStateTextSectionSize = 4096;

// Start-up: makes sure the memo file exists, then reads the state file. A damaged part is
// reset; the rest is kept.
void LoadStateFile();
// Shut-down: writes the file anew through a temporary file. Returns false (and reports it)
// when it cannot be written.
bool SaveStateFile();

// The file's bytes as SaveStateFile writes them.
std::string BuildStateFileImage();
// Applies a file image as LoadStateFile does (the image may be short or damaged).
void ApplyStateFileImage(const std::string& image);
