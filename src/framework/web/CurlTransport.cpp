/*
 * Runs HTTP requests on one worker thread through a libcurl multi handle. Submit files a job under
 * its handle and queues it; the worker starts it, drives the transfer and marks it done, and Poll
 * then hands the result over. The mutex guards the job map and the queue, while the multi handle's
 * transfers and the shared cookies are worked on by the worker alone until it has been joined.
 * Callers only wake it or set flags for it.
 */
#include "framework/web/CurlTransport.h"

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace Korvane::Selvo {

namespace {

void GlobalInit() {
    // libcurl's global setup must come before its other calls, and call_once keeps several
    // transports from running it together.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* target) {
    static_cast<std::string*>(target)->append(data, size * count);
    // Returning any other count would make libcurl abort the transfer with a write error.
    return size * count;
}

}  // namespace

// One request from Submit to Poll. The map keeps it alive while a transfer runs, because libcurl
// holds raw pointers to the job, its error buffer and its body.
struct CurlTransport::Job {
    Handle id = 0;
    HttpRequestSpec spec;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::array<char, CURL_ERROR_SIZE> errorText{};
    HttpResult result;
    std::atomic<bool> done{false};
    std::atomic<bool> cancelled{false};
};

CurlTransport::CurlTransport() {
    GlobalInit();
    multi_ = curl_multi_init();
    share_ = curl_share_init();
    // Only the worker thread touches the share, so it needs no lock callbacks.
    curl_share_setopt(static_cast<CURLSH*>(share_), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    // Started last, since Run uses multi_ and share_ at once.
    worker_ = std::thread([this] { Run(); });
}

CurlTransport::~CurlTransport() {
    stop_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    // After the join no other thread works on the transfers, so they can be torn down here. Easy
    // handles go first, then the multi handle, and the share last, because libcurl refuses to free
    // a share still in use.
    worker_.join();
    for (auto& [id, job] : jobs_) {
        if (job->easy) {
            curl_multi_remove_handle(static_cast<CURLM*>(multi_), job->easy);
            curl_easy_cleanup(job->easy);
            curl_slist_free_all(job->headers);
            job->easy = nullptr;
        }
    }
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_share_cleanup(static_cast<CURLSH*>(share_));
}

HttpTransport::Handle CurlTransport::Submit(HttpRequestSpec request) {
    auto job = std::make_shared<Job>();
    job->spec = std::move(request);
    {
        std::lock_guard lock(mutex_);
        job->id = next_++;
        jobs_[job->id] = job;
        incoming_.push_back(job);
    }
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
    return job->id;
}

std::optional<HttpResult> CurlTransport::Poll(Handle handle) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(handle);
    if (it == jobs_.end() || !it->second->done.load(std::memory_order_acquire)) return std::nullopt;
    // A result can be collected once: the entry is erased, and later polls of this handle return
    // nothing, just as for an unfinished job.
    HttpResult result = std::move(it->second->result);
    jobs_.erase(it);
    return result;
}

void CurlTransport::Cancel(Handle handle) {
    std::lock_guard lock(mutex_);
    auto it = jobs_.find(handle);
    if (it == jobs_.end()) return;
    // A running transfer is not interrupted; it ends normally and FinishJob drops its result. A
    // job still queued is dropped by Run. If the job is already done, the entry is erased here.
    it->second->cancelled = true;
    if (it->second->done) jobs_.erase(it);
}

void CurlTransport::ClearCookies() {
    // Only a request: the worker does the clearing on a later pass.
    clearCookies_ = true;
    curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void CurlTransport::StartJob(const std::shared_ptr<Job>& job) {
    CURL* easy = curl_easy_init();
    job->easy = easy;
    const HttpRequestSpec& spec = job->spec;
    curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share_));
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, nothing read from disk
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, job->errorText.data());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &job->result.body);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, job.get());
    if (spec.method == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before the copy below, so that libcurl copies exactly that many
        // bytes, including any zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(spec.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, spec.body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& [name, value] : spec.headers)
        job->headers = curl_slist_append(job->headers, (name + ": " + value).c_str());
    // libcurl does not copy this list, so it is freed only after the easy handle is cleaned up.
    if (job->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, job->headers);
    // Without a positive timeout, libcurl's default of no overall limit applies.
    if (spec.timeoutSeconds > 0)
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, static_cast<long>(spec.timeoutSeconds));
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
}

void CurlTransport::FinishJob(void* handle, int code) {
    CURL* easy = static_cast<CURL*>(handle);
    Job* job = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &job);
    // This covers transfer failures only. A 404 answer is still CURLE_OK and arrives as a status
    // with its body.
    if (code != CURLE_OK) {
        job->result.connectionError = true;
        job->result.error = job->errorText[0] != '\0'
                                ? std::string(job->errorText.data())
                                : curl_easy_strerror(static_cast<CURLcode>(code));
        // Drops a partly received body, so a failed request carries only its error.
        job->result.body.clear();
    } else {
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &job->result.status);
    }
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), easy);
    curl_easy_cleanup(easy);
    curl_slist_free_all(job->headers);
    job->headers = nullptr;
    // done and cancelled are settled under the same lock as in Cancel, so whichever side comes
    // second erases the entry. The result is complete before done is set, and job must not be used
    // after the erase.
    std::lock_guard lock(mutex_);
    job->easy = nullptr;
    job->done.store(true, std::memory_order_release);
    if (job->cancelled) jobs_.erase(job->id);
}

void CurlTransport::Run() {
    CURLM* multi = static_cast<CURLM*>(multi_);
    while (!stop_) {
        // The exchange reads and resets the flag in one step, so a request made during the
        // clearing is kept for the next pass. The temporary handle reaches the cookies through the
        // share.
        if (clearCookies_.exchange(false)) {
            CURL* easy = curl_easy_init();
            curl_easy_setopt(easy, CURLOPT_SHARE, static_cast<CURLSH*>(share_));
            curl_easy_setopt(easy, CURLOPT_COOKIELIST, "ALL");
            curl_easy_cleanup(easy);
        }
        std::vector<std::shared_ptr<Job>> starting;
        {
            std::lock_guard lock(mutex_);
            // Swapping the queue out keeps the lock short; the jobs are started without it.
            starting.swap(incoming_);
        }
        for (auto& job : starting) {
            if (job->cancelled) {
                std::lock_guard lock(mutex_);
                jobs_.erase(job->id);
            } else {
                StartJob(job);
            }
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            // Both values are read before FinishJob removes the handle, which makes message
            // invalid.
            if (message->msg == CURLMSG_DONE) FinishJob(message->easy_handle, message->data.result);
        }
        // Sleeps until there is socket activity, a wakeup or 100 ms have passed. A wakeup sent
        // before this call still ends it at once.
        curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
}

}  // namespace Korvane::Selvo
