// libFuzzer target for the script reader: the input is the text of a script file. Whatever the
// text, the reader must load it or refuse it with a file, line and reason; it must never read
// past a token list (the target is built with -D_GLIBCXX_ASSERTIONS, so that any index out of
// range stops it) nor trip the sanitizers.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/script_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    catalog_server::ScriptReader reader("Fuzz");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (reader.ReadText("fuzz.sql", text)) {
        const catalog_server::Database database = reader.Finish();
        (void)database;
    }
    return 0;
}
