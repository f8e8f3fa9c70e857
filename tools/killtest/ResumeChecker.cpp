/*
 * Replays the checkpoints a game reported and compares the state found by each restart with them.
 * readLine sorts the lines: a resume is judged against the checkpoints read before it, while a
 * stage or finish becomes the newest one, so lines must arrive in the order they were printed.
 * Failures add to the counters and leave a text in problems_.
 */
#include "tools/killtest/ResumeChecker.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace killtest {
namespace {

/// The text after "NAME=" up to the next space (or the end), if the line has it.
std::optional<std::string> field(const std::string& line, std::string_view name) {
    // The leading space keeps a name from matching the tail of a longer one.
    const std::string key = " " + std::string(name) + "=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    // The damage text may hold spaces, so it runs to the end of the line.
    const std::size_t end = name == "damage" ? line.size() : line.find(' ', begin);
    return line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

std::optional<std::int32_t> number(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The whole text must be a number: "12x" is refused, not read as 12.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
}

} // namespace

void ResumeChecker::readLine(const std::string& line) {
    const bool resume = line.rfind("autoplay: resume ", 0) == 0;
    const bool finish = line.rfind("autoplay: finished ", 0) == 0;
    const bool checkpoint =
        finish || (line.rfind("autoplay: stage ", 0) == 0 && line.find(" ok ") != std::string::npos);
    if (!resume && !checkpoint) return;
    const auto savedAt = number(field(line, "saved"));
    const auto hash = field(line, "hash");
    if (!savedAt || !hash) {
        problems_.push_back("unreadable line: " + line);
        return;
    }
    const Save save{*savedAt, *hash};
    if (resume) {
        checkResume(save, field(line, "damage").value_or("?"));
        return;
    }
    if (finish) checkFinish(line, field(line, "kept").value_or("?"));
    ++checkpoints_;
    if (!completed_.empty() && completed_.back() != save) earlier_.insert(completed_.back());
    completed_.push_back(save);
    // A state reached again is the newest, not an earlier one: after saves A, B, A, earlier_ holds
    // only B.
    earlier_.erase(save);
}

void ResumeChecker::checkFinish(const std::string& line, const std::string& kept) {
    ++finished_;
    // A missing kept field arrives as "?" and counts as unsaved.
    if (kept == "yes" || kept == "tutorial") return;
    ++unsavedFinishes_;
    ++lost_;
    problems_.push_back("a finish the store did not keep, lost to a kill: " + line);
}

void ResumeChecker::checkResume(const Save& found, const std::string& damage) {
    ++resumes_;
    if (damage != "none") {
        ++torn_;
        problems_.push_back("restart " + std::to_string(resumes_) + " found a damaged store: " + damage);
        // A damaged store counts as torn only, without a comparison of its state.
        return;
    }
    if (completed_.empty()) return;
    const Save& last = completed_.back();
    if (found == last) return;
    // The time alone can't order two saves of the same moment: with last (50, h2), a found (50,
    // h1) is older only if earlier_ lists it. An unlisted (70, h3) passes as saved after the
    // checkpoint.
    const bool older = found.first < last.first || earlier_.count(found) > 0;
    if (!older) return;
    ++lost_;
    problems_.push_back("restart " + std::to_string(resumes_) + " opened the state saved at " +
                        std::to_string(found.first) + " (" + found.second + "), older than the last checkpoint at " +
                        std::to_string(last.first) + " (" + last.second + ")");
}

} // namespace killtest
