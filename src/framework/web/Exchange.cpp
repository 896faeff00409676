/*
 * Suspends a routine until its request is complete, then turns the request's final state into the
 * result that co_await yields.
 */
#include "framework/web/Exchange.h"

namespace Korvane::Selvo {

bool Exchange::IsSessionExpired(const WebRequest& request) {
    return request.response && !request.response->isSuccess &&
           request.response->error == "Not Authorized";
}

void Exchange::Awaiter::await_suspend(engine::Routine::Handle handle) const {
    engine::detail::SuspendOnPredicate(
        handle,
        [](void* exchange) {
            // With no request the wait ends at the first test, and Finish reports "No request".
            const auto& request = static_cast<Exchange*>(exchange)->request_;
            return !request || request->isComplete();
        },
        self);
}

const ExchangeResult& Exchange::Awaiter::await_resume() const {
    self->Finish();
    return self->result_;
}

void Exchange::Finish() {
    result_ = ExchangeResult{};
    if (!request_) {
        result_.error = "No request";
        return;
    }
    result_.response = request_->GetResponse();
    // Read before the error text is copied, but both come from the same response.
    result_.expired = IsSessionExpired(*request_);
    result_.isNull = request_->isNull;
    result_.error = result_.response ? result_.response->error : request_->error;
}

}  // namespace Korvane::Selvo
