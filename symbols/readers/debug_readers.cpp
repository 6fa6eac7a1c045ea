// The debug readers' entries of the ELF reader: the DWARF 2, DWARF 1 and ".vdebug" readers and
// the line readers read the sections that the section scan recorded, as views into the object
// file (open while they read).
#include "symbols/readers/debug_readers.h"

#include "symbols/readers/dwarf1_reader.h"
#include "symbols/readers/dwarf2_reader.h"
#include "symbols/readers/elf_reader.h"
#include "symbols/readers/line_table.h"
#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"
#include "symbols/readers/transfer_progress.h"
#include "symbols/readers/vdebug_reader.h"

namespace {

// A recorded section of the open file; empty when it is absent (or, which the section scan has
// ruled out, not inside the file).
DwarfSection SectionOf(const ElfSectionRange& range) {
  DwarfSection section;
  if (range.size == 0) return section;
  vsupport::ByteCursor bytes = ObjectFileRange(range.offset, range.size);
  section.bytes = bytes.Bytes(range.size);
  if (!bytes.Ok()) section.bytes = {};
  section.file_offset = range.offset;
  return section;
}

DwarfSections RecordedSections() {
  DwarfSections s;
  s.info = SectionOf(ElfSections.debug_info);
  s.abbrev = SectionOf(ElfSections.debug_abbrev);
  s.loc = SectionOf(ElfSections.debug_loc);
  s.str = SectionOf(ElfSections.debug_str);
  s.line = SectionOf(ElfSections.debug_line);
  s.lines = SectionOf(ElfSections.line_entries);
  s.srcinfo = SectionOf(ElfSections.srcinfo);
  s.sfnames = SectionOf(ElfSections.sfnames);
  return s;
}

DwarfReadOptions LoadOptions() {
  DwarfReadOptions options;
  options.compiler_kind = LoaderCompilerKind;
  options.module_directories = LoaderCompilerKind == kToolChainGnu && LoaderModuleDirectories;
  options.prebuilt_type_limit = PrebuiltTypeLimit;
  options.cancelled = &DownloadCancelled;
  options.count_bytes = CountTransferredBytes;
  return options;
}

VdebugSections RecordedVdebugSections() {
  VdebugSections s;
  s.vdebug = SectionOf(ElfSections.debug);
  s.strings = SectionOf(ElfSections.vdebug_strings);
  s.vline = SectionOf(ElfSections.line);
  return s;
}

}  // namespace

int32_t ReadVdebugInfo() { return ReadVdebugInfo(RecordedVdebugSections(), LoadOptions()); }

int32_t ReadVlineTable() { return ReadVlineTable(RecordedVdebugSections(), LoadOptions()); }

int32_t ReadDwarf1Info() {
  Dwarf1Sections sections;
  sections.debug = SectionOf(ElfSections.debug);
  sections.line = SectionOf(ElfSections.line_entries);
  sections.source_info = ElfSections.srcinfo.size != 0 && ElfSections.sfnames.size != 0;
  const int32_t result = ReadDwarf1Info(sections, LoadOptions());
  if (Dwarf2Reader.unknown_tag_seen) UnknownTagSeen = 1;
  return result;
}

int32_t ReadDwarf2Info() {
  const DwarfSections sections = RecordedSections();
  const int32_t result = ReadDwarf2Info(sections, LoadOptions());
  if (Dwarf2Reader.unknown_tag_seen) UnknownTagSeen = 1;
  return result;
}

int32_t ReadLineTable() { return ReadLineTable(RecordedSections(), LoadOptions()); }

int32_t ReadSourceInfoLines() { return ReadSourceInfoLines(RecordedSections(), LoadOptions()); }
