/*
 * Copies all nine fields into a fresh request; both then share the user-data pointer and each
 * holds the target.
 */
#include "engine/network/HttpRequest.h"

namespace mp {

RefPtr<HttpRequest> HttpRequest::clone() const {
    auto copy = create();
    copy->type_ = type_;
    copy->url_ = url_;
    copy->data_ = data_;
    copy->headers_ = headers_;
    copy->tag_ = tag_;
    copy->userData_ = userData_;
    copy->attempt_ = attempt_;
    copy->target_ = target_;
    copy->callback_ = callback_;
    return copy;
}

}  // namespace mp
