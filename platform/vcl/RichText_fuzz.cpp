// Cell texts come from the host: the rich text reader must take any bytes, and what the writer makes of
// the result must read back to the same document.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/vcl/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vcl::TRichCharFormat defaults;
    const vcl::TRichDocument doc = vcl::ReadRichText(text, defaults);
    if (doc.Paragraphs.empty()) std::abort();
    const std::string written = vcl::WriteRichText(doc);
    const vcl::TRichDocument again = vcl::ReadRichText(written, defaults);
    if (again.PlainText() != doc.PlainText()) std::abort();
    return 0;
}
