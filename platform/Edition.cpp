/*
 * Keeps the process-wide edition in one atomic, ADO until SetEdition runs, readable from any
 * thread without a lock.
 */
#include "platform/Edition.h"

#include <atomic>

namespace orv {

namespace {
std::atomic<Edition> gEdition{Edition::Ado};
}

Edition CurrentEdition() { return gEdition.load(std::memory_order_relaxed); }

void SetEdition(Edition edition) { gEdition.store(edition, std::memory_order_relaxed); }

}  // namespace orv
