// CP932 texts as Qt strings.
#include "frontend/qt/text/cp932_text.h"

#include <string>

#include "platform/text_encoding.h"

QString FromCp932(std::string_view cp932) {
  return QString::fromStdString(vplatform::Cp932ToUtf8(cp932));
}
