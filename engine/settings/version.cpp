// The program's version texts.
#include "engine/settings/version.h"

#include "engine/settings/shared_buffers.h"

#ifndef VANTREL_VERSION
// Fills the version texts by bounded copies; a build that defines VANTREL_VERSION itself takes the
// place of this default.
#define VANTREL_VERSION "0.0.0"
#endif

VersionTextsType VersionTexts = {};

void LoadVersionTexts() {
  CopyText(VersionTexts.product_name, kProductNameSize, "VANTREL V850E/MA1 Debugger");
  CopyText(VersionTexts.file_version, kFileVersionSize, VANTREL_VERSION);
  CopyText(VersionTexts.copyright, kCopyrightSize, "Copyright (C) 2026 The VANTREL developers");
}
