#pragma once
// The prepared texts of the share layer: one per personality (the flow's
// fever text 0..6), in Japanese and in English.

#include <string>
#include <string_view>

namespace share_texts {

inline constexpr int kCount = 7;

/// The text for `index` (a flow's fever text) in the device's language;
/// an index outside 0..6 gets the text of index 0 (a flow added later
/// still shares something true about the game).
std::string_view forIndex(int index, bool japanese);

/// `text` with every "##STORE_URL##" replaced by `link`.
std::string withStoreLink(std::string text, std::string_view link);

} // namespace share_texts
