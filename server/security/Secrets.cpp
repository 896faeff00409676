/*
 * Wraps libsodium for random values, password hashes, digests and Base64. Init has to succeed
 * before the other calls are used. HashPassword and VerifyPassword pass their Argon2id work to
 * RunHash and block until it is done, so both share one small pool, while digests and encoders run
 * on the calling thread. HashPassword and NeedsRehash take their numbers from LimitsFor, so a
 * fresh hash is not reported as outdated at its own cost.
 */
#include "server/security/Secrets.h"

#include <sodium.h>
#include <sys/resource.h>
#include <unistd.h>

#include <functional>
#include <future>
#include <limits>

#include "server/http/WorkPool.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Password hashes run on two threads of their own at the lowest scheduling
// priority, and the caller waits for its hash. Two bound the memory a burst
// of logins can claim (each Argon2id hash at the interactive limits takes
// 64 MiB), and the priority keeps a burst's hashes from taking the cores
// from everyone else's requests.
void RunHash(const std::function<void()>& work) {
    // Never destroyed: a hash may still be asked for while statics end.
    static WorkPool* const pool = new WorkPool(2, std::numeric_limits<std::size_t>::max());
    // The job refers to this frame and to the caller's locals, so RunHash must not return before
    // the job has finished.
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    const bool posted = pool->TryPost([&] {
        // Raising one's own nice value needs no privilege; failing it only
        // costs the priority, never a hash.
        thread_local const int lowered = setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
        (void)lowered;
        work();
        done.set_value();
    });
    // A job the pool does not take runs on the caller's thread at its normal priority, so the
    // caller still gets its result.
    if (!posted) return work();
    finished.wait();
}

struct Limits {
    unsigned long long ops;
    size_t memory;
};

Limits LimitsFor(Secrets::PasswordCost cost) {
    if (cost == Secrets::PasswordCost::GeneratedSecret) return {3, 1u << 20};  // 1 MiB
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

}  // namespace

bool Secrets::Init() {
    // sodium_init returns 1 when the library is already initialised, so a repeated call also
    // counts as success.
    return sodium_init() >= 0;
}

std::vector<unsigned char> Secrets::RandomBytes(std::size_t bytes) {
    std::vector<unsigned char> out(bytes);
    randombytes_buf(out.data(), out.size());
    return out;
}

std::string Secrets::RandomToken(std::size_t bytes) {
    std::vector<unsigned char> raw = RandomBytes(bytes);
    std::string out(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                    '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(),
                      sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    // The encoded length includes the terminating NUL: 32 bytes need a buffer of 44 and leave a
    // token of 43 characters.
    out.resize(std::char_traits<char>::length(out.c_str()));
    sodium_memzero(raw.data(), raw.size());
    return out;
}

std::string Secrets::RandomHex(std::size_t bytes) {
    std::vector<unsigned char> raw = RandomBytes(bytes);
    std::string out(bytes * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), raw.data(), raw.size());
    // Drops the NUL that sodium_bin2hex writes: 16 bytes fill 33 characters, and 32 remain.
    out.pop_back();
    sodium_memzero(raw.data(), raw.size());
    return out;
}

unsigned Secrets::RandomBelow(unsigned upperBound) {
    // Rejection sampling avoids the bias a plain modulo would give; a bound of 0 or 1 yields 0.
    return randombytes_uniform(upperBound);
}

std::string Secrets::HashPassword(std::string_view password, PasswordCost cost) {
    char hash[crypto_pwhash_STRBYTES];
    const Limits limits = LimitsFor(cost);
    int rc = -1;
    RunHash([&] {
        rc = crypto_pwhash_str(hash, password.data(), password.size(), limits.ops, limits.memory);
    });
    if (rc != 0) return {};
    return std::string(hash);
}

bool Secrets::NeedsRehash(const std::string& hash, PasswordCost cost) {
    const Limits limits = LimitsFor(cost);
    // The library returns -1 for a string it cannot parse, so a malformed hash also counts as
    // needing a new one.
    return crypto_pwhash_str_needs_rehash(hash.c_str(), limits.ops, limits.memory) != 0;
}

Secrets::PasswordCost Secrets::CostFor(std::string_view password) {
    // Counts bytes, not characters: 31 gives Interactive, 32 gives GeneratedSecret.
    return password.size() >= 32 ? PasswordCost::GeneratedSecret : PasswordCost::Interactive;
}

const std::string& Secrets::DecoyHash() {
    // Made on the first call, which waits for a full hash. The cost is named outright because
    // CostFor would choose GeneratedSecret for these 64 hex characters, and the decoy would then
    // verify faster than an Interactive hash.
    static const std::string decoy = HashPassword(RandomHex(32), PasswordCost::Interactive);
    return decoy;
}

bool Secrets::VerifyPassword(const std::string& hash, std::string_view password) {
    bool ok = false;
    RunHash([&] {
        // Salt and limits are read from the hash string itself, so hashes of either cost verify
        // here without being told which.
        ok = crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
    });
    return ok;
}

std::vector<unsigned char> Secrets::KeyedHash(const std::vector<unsigned char>& key,
                                              std::string_view secret) {
    std::vector<unsigned char> out(crypto_generichash_BYTES);
    crypto_generichash(out.data(), out.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       key.data(), key.size());
    return out;
}

std::vector<unsigned char> Secrets::Hash(std::string_view secret) {
    std::vector<unsigned char> out(crypto_generichash_BYTES);
    crypto_generichash(out.data(), out.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()), secret.size(),
                       nullptr, 0);
    return out;
}

bool Secrets::Equal(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    // The sizes must match first, since sodium_memcmp reads a.size() bytes from both.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string Secrets::Base64Encode(std::string_view bytes) {
    std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the encoder's terminating NUL
    return out;
}

std::optional<std::string> Secrets::Base64Decode(std::string_view text) {
    // Room for the longest result: 8 characters decode to at most 6 bytes, and this gives 9.
    std::string out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // With an end pointer given, the decoder stops at the first foreign character and still
    // reports success, so the end is compared too. No characters are ignored, hence a line break
    // makes the text invalid; empty text decodes to an empty string.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

}  // namespace Korvane::Cryptsum::Server
