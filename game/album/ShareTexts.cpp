/*
 * Holds the share texts in four fixed tables, one for each pairing of kind and language, and picks
 * one by character id. forCharacter checks the id, chooses the table from the kind and the
 * language flag, then copies the entry at id - 1 into a new string. The tables share one order, so
 * a given index is the same personality in all four. The ##STORE_URL## mark is returned as it
 * stands and is not filled in here.
 */
#include "game/album/ShareTexts.h"

namespace share_texts {
namespace {

// One line of the personality, a blank line, the tagline, the store link and the hashtags.
const char* const kVoiceJapanese[kPersonalities] = {
    "…外に出なくても、君と話せるなら、それでいい。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "難しいことはわかんないけど、君が好きなのはわかる！\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#"
    "ポムリーヌ\n#ハル育成中",
    "…君の声、雨の音より、好き。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#ハル育成中",
    "俺より輝いてるのは、君の笑顔くらいだな。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "君が笑う理由、仮説はもう立ててあるんだ。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "べ、別に、君のために頑張ったわけじゃないからな！\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#"
    "ポムリーヌ\n#ハル育成中",
    "本当の僕を知っているのは、君だけでいい。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "ねえ、もう少しだけ、そばにいてくれる？\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "明日の朝ランも、君が一緒なら最高だ！\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "君だけの王子でいることを、ここに誓うよ。\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "…心配だから言ってるんだよ。わかってる？\n\nハルの特別ボイスを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
};
// Scene texts, in the same personality order as the voice table above. Neighbouring literals with
// no comma between them join into one entry, so the comma after each final piece is what separates
// the personalities. Dropping one would merge two texts, move every later text down by one id and
// leave a null pointer in the last slot.
const char* const kSceneJapanese[kPersonalities] = {
    "部屋から一歩だけ出てみた。君が待ってるって思ったから。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#"
    "ポムリーヌ\n#ハル育成中",
    "カレー作ったら台所が爆発した！でも君と食べたい！\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#"
    "ポムリーヌ\n#ハル育成中",
    "…雨の日は、君と並んで歩きたい。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#ハル育成中",
    "スポットライトより、君の視線がまぶしい。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "図書館で君を待つ時間は、どの本より面白い。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "寒いだろ。…手、貸せよ。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#ハル育成中",
    "月の綺麗な夜に、秘密をひとつ教えてあげる。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "ぎゅってしてもいい？ "
    "ちょっとだけだから。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#ハル育成中",
    "ゴールで君が待ってるなら、何キロでも走れる！\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#"
    "ポムリーヌ\n#ハル育成中",
    "舞踏会の最後の一曲は、君と踊りたい。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
    "…コーヒー、君の分も淹れといたから。\n\nハルの特別シナリオを解放したよ！\n\n##STORE_URL##\n\n#ポムリーヌ\n#"
    "ハル育成中",
};
// English counterpart of kVoiceJapanese, matched entry by entry: index 2 is the line about the
// rain in both. Reordering one table means reordering the other three, because only the position
// ties a text to its id.
const char* const kVoiceEnglish[kPersonalities] = {
    "I don't need to go outside, as long as I can talk to you.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "I don't get hard stuff, but I totally get that I like you!\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "...Your voice. I like it more than the rain.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "The only thing that shines brighter than me is your smile.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "I already have a hypothesis about why you smile.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "I-it's not like I tried hard for you or anything!\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Only you need to know the real me.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Hey... will you stay with me a little longer?\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Tomorrow's morning run is perfect if you're with me!\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "I swear to be your prince, and yours alone.\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "...I only say it because I worry. You know that, right?\n\nI unlocked a special voice of "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
};
// The array length is fixed by kPersonalities: one text too many does not compile, but one too few
// does, and the unfilled slot would be a null pointer that forCharacter must not turn into a
// string. A new personality therefore needs an entry in all four tables together with the new
// count.
const char* const kSceneEnglish[kPersonalities] = {
    "I took one step out of my room. I thought you'd be waiting.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "The kitchen exploded when I made curry! Let's eat it together anyway!\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "...On rainy days, I want to walk next to you.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Your gaze is brighter than any spotlight.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Waiting for you in the library beats any book.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "You're cold, aren't you. ...Give me your hand.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "On a night with a lovely moon, I'll tell you a secret.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "Can I hug you? Just for a little bit.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "If you're waiting at the finish, I can run any distance!\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "I want the last dance of the ball to be with you.\n\nI unlocked a special scene with "
    "Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
    "...I made your coffee too.\n\nI unlocked a special scene with Haru!\n\n##STORE_URL##\n\n#Pomeline\n#RaisingHaru",
};

} // namespace

// For example, ("SCENE", 3, false) passes the range check, selects kSceneEnglish and returns its
// entry 2, the one that starts "...On rainy days".
std::string forCharacter(std::string_view kind, int id, bool japanese) {
    // Ids start at 1, so 0 and 12 are both refused here, before id - 1 could index outside a
    // table.
    if (id < 1 || id > kPersonalities) return {};
    const char* const* list = nullptr;
    // Compared exactly, case included: "voice" matches neither branch and leaves list null, which
    // gives the empty string below.
    if (kind == "VOICE")
        list = japanese ? kVoiceJapanese : kVoiceEnglish;
    else if (kind == "SCENE")
        list = japanese ? kSceneJapanese : kSceneEnglish;
    return list ? std::string(list[id - 1]) : std::string();
}

} // namespace share_texts
