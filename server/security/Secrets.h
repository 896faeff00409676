#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Korvane::Cryptsum::Server {

/// The server's cryptography, all from libsodium: random tokens, password
/// hashes for app accounts, keyed hashes for high-entropy secrets, constant-time
/// comparison and Base64.
class Secrets {
  public:
    /// Initialises libsodium; false when the library cannot be used.
    static bool Init();

    /// `bytes` random bytes as URL-safe Base64 without padding.
    static std::string RandomToken(std::size_t bytes);
    /// `bytes` random bytes as lower-case hexadecimal.
    static std::string RandomHex(std::size_t bytes);
    static std::vector<unsigned char> RandomBytes(std::size_t bytes);
    /// Uniform integer in [0, upperBound).
    static unsigned RandomBelow(unsigned upperBound);

    /// How much work a password hash costs. Interactive suits passwords people
    /// choose; GeneratedSecret suits machine-made random passwords of 128 bits
    /// or more, which no guessing can reach, so a small memory block will do.
    enum class PasswordCost { Interactive, GeneratedSecret };

    /// Argon2id hash string at the given cost; empty on failure (out of memory).
    static std::string HashPassword(std::string_view password,
                                    PasswordCost cost = PasswordCost::Interactive);
    /// True when `hash` was made at another cost than `cost` and should be
    /// replaced after the next successful check.
    static bool NeedsRehash(const std::string& hash, PasswordCost cost);
    /// The cost a password gets: GeneratedSecret for 32 characters or more
    /// (the length of a machine-made password of 128 bits in hexadecimal),
    /// else Interactive. The one rule for every way an account is made.
    static PasswordCost CostFor(std::string_view password);
    /// A hash at the Interactive cost of a password nobody knows, made once:
    /// checked against when the account is unknown, so that both cost alike.
    static const std::string& DecoyHash();
    /// Checks a password against a hash string from HashPassword. At most a
    /// few verifications run at once, since each takes a large block of memory.
    static bool VerifyPassword(const std::string& hash, std::string_view password);

    /// BLAKE2b-256 of `secret` keyed with `key` (16 to 64 bytes). Fit only for
    /// secrets with enough entropy of their own (random passcodes, tokens).
    static std::vector<unsigned char> KeyedHash(const std::vector<unsigned char>& key,
                                                std::string_view secret);
    /// Unkeyed BLAKE2b-256, used to find session tokens without storing them.
    static std::vector<unsigned char> Hash(std::string_view secret);
    static bool Equal(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

    static std::string Base64Encode(std::string_view bytes);
    static std::optional<std::string> Base64Decode(std::string_view text);
};

}  // namespace Korvane::Cryptsum::Server
