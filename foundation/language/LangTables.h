// The compiled-in text tables, sorted by id, UTF-8 in the source.
#pragma once
#include <cstddef>

namespace LangTables {

struct LangEntry {
    int id;
    const char* text;
};

extern const LangEntry MessagesEN[];
extern const std::size_t MessagesENCount;
extern const LangEntry CaptionsEN[];
extern const std::size_t CaptionsENCount;
extern const LangEntry MessagesCZ[];
extern const std::size_t MessagesCZCount;
extern const LangEntry CaptionsCZ[];
extern const std::size_t CaptionsCZCount;

// The program's own sentence for a command whose window this build lacks;
// "%1" stands for the command's caption.
extern const char NotPresentEN[];
extern const char NotPresentCZ[];

}  // namespace LangTables
