// The window program's one way from the engine's CP932 texts (messages, string table entries,
// requests' texts) to Qt's strings: through the text converter (platform/text_encoding.h).
#pragma once
#include <QString>
#include <string_view>

QString FromCp932(std::string_view cp932);
