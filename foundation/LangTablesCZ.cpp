// The Czech texts: the message and caption tables by id, with the same ids
// as the English ones.
#include "LangTables.h"

namespace LangTables {

const LangEntry MessagesCZ[] = {
    {0, ""},
};
const std::size_t MessagesCZCount = 0;

const LangEntry CaptionsCZ[] = {
    {0, ""},
};
const std::size_t CaptionsCZCount = 0;

}  // namespace LangTables
