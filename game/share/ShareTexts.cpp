/*
 * Picks a prepared share text by index and language, and fills in the store link as a separate
 * step, so the texts themselves stay constant.
 */
#include "game/share/ShareTexts.h"

#include <array>

#include "game/share/ShareConfig.h"

namespace share_texts {
namespace {

// Used for every index: in Japanese the personality does not change the text.
constexpr std::string_view kJapanese = "引きこもりの彼を、あなたの手で育てよう。\n"
                                       "\n"
                                       "##STORE_URL##\n"
                                       "\n"
                                       "#ポムリーヌ\n"
                                       "#CV_ミナトソウ";

// The position is the fever text number, so the order matters: 0 is the "#BoringHaru" text and 6
// the "#MysteriousHaru" one.
constexpr std::array<std::string_view, kCount> kEnglish = {
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#BoringHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#GoofyHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#QuietHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#EgotisticalHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#CleverHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#TsundereHaru\n#CV_SouMinato",
    "Raise your own shut-in boyfriend in Pomeline!\n\n##STORE_URL##\n\n#Pomeline\n#MysteriousHaru\n#CV_SouMinato",
};

} // namespace

std::string_view forIndex(int index, bool japanese) {
    if (index < 0 || index >= kCount) index = 0;
    return japanese ? kJapanese : kEnglish[static_cast<std::size_t>(index)];
}

std::string withStoreLink(std::string text, std::string_view link) {
    const std::string_view mark = share_config::kStoreUrlMark;
    // The search resumes after each inserted link, so a link that itself
    // held the mark could not make it loop.
    std::size_t from = 0;
    // In the English texts the 13-character mark starts at position 47; with a 26-character link
    // the search goes on at 73. An empty link simply deletes the mark.
    while ((from = text.find(mark, from)) != std::string::npos) {
        text.replace(from, mark.size(), link);
        from += link.size();
    }
    return text;
}

} // namespace share_texts
