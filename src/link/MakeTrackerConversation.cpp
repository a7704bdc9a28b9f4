// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TrackerConversation.h"

#ifdef _WIN32
#include "link/DdeConversation.h"
#else
#include "link/NoServerConversation.h"
#endif

namespace zabs {

std::unique_ptr<TrackerConversation> MakeTrackerConversation() {
#ifdef _WIN32
  return std::make_unique<DdeConversation>();
#else
  return std::make_unique<NoServerConversation>();
#endif
}

}  // namespace zabs
