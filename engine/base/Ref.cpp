/*
 * Clears the shared flag on destruction, so WeakRefs watching it read null.
 */
#include "engine/base/Ref.h"

namespace mp {

Ref::~Ref() {
    if (weak_) *weak_ = nullptr;
}

const std::shared_ptr<Ref*>& Ref::weakControl() {
    if (!weak_) weak_ = std::make_shared<Ref*>(this);
    return weak_;
}

}  // namespace mp
