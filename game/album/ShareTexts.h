#pragma once
// The texts the character popup shares to unlock a personality's special
// voice ("VOICE") or special scene ("SCENE"): one per personality (ids 1 to
// 11) in Japanese and in English. Each holds "##STORE_URL##", which sharing
// replaces with the store link.

#include <string>
#include <string_view>

namespace share_texts {

inline constexpr int kPersonalities = 11;

/// The text for `kind` and character `id`; empty for an unknown kind or an id outside 1..11.
std::string forCharacter(std::string_view kind, int id, bool japanese);

} // namespace share_texts
