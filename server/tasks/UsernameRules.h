#pragma once

#include <string>
#include <string_view>

namespace Korvane::Cryptsum::Server {

/// What a player may choose as a name: 3 to 20 characters of well-formed
/// UTF-8; letters and digits of any script with at most two combining marks
/// each, spaces, and _ - . & ' ! ?; no space at either end or twice in a row;
/// no character that shows nothing (Unicode's default-ignorable set); one
/// script, or Latin with one other that cannot pass for it, and one digit
/// system (ICU's spoof checker). Double quotes and backslashes are refused
/// because the game strips quotes from every text it reads.
class UsernameRules {
  public:
    static constexpr std::size_t kMinLength = 3;
    static constexpr std::size_t kMaxLength = 20;

    /// Empty when `name` is acceptable, else the error text for the player.
    static std::string Check(std::string_view name);

    /// What a name looks like, for telling players apart: two names pass for
    /// each other when either skeleton is the same ("paypal", "paypaI", "PAYPAL"
    /// and "pаypal" with a Cyrillic а; "Ольга" and "ОЛЬГА"). Both are ICU's
    /// confusable skeleton with case folding: `skeleton` maps look-alikes before
    /// folding (capital I and small l stay one letter), `foldedSkeleton` folds
    /// first (capital letters of other scripts meet their small ones, which the
    /// confusable data maps apart). Empty for text ICU cannot read.
    struct Skeletons {
        std::string skeleton;
        std::string foldedSkeleton;
    };
    static Skeletons LookAlike(std::string_view name);
};

}  // namespace Korvane::Cryptsum::Server
