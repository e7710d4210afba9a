#include "pages/pagecontext.h"

namespace pages {

PageContext::~PageContext() = default;

} // namespace pages
