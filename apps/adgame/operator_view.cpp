/*
 * Turns the ad journal and the live configuration into a text panel drawn over the game. Each draw
 * first reads the journal entries added since the last update and folds them, in order, into a
 * state per network, the ads now on screen and the latest placement request. It then builds the
 * text from these, finds a rectangle that leaves the game's buttons free where it can, and paints
 * as many lines as fit. The order matters, because later entries overwrite the state left by
 * earlier ones.
 */
#include "apps/adgame/operator_view.hpp"

#include <algorithm>
#include <cstdio>

#include "apps/adgame/report/run_recorder.hpp"
#include "platform/sdk/journal.hpp"

namespace adgame {

namespace {

// Takes 60 frames as one second, so frame 90 reads "1.5 s".
std::string secs(std::uint64_t frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(frame) / 60.0);
    return buf;
}

// Matches the start of the name, with case: "loadAd" counts as a load, "isLoaded" does not.
bool is_load_call(const std::string& op) {
    return op.rfind("load", 0) == 0 || op.rfind("request", 0) == 0 || op.rfind("cache", 0) == 0 ||
           op.rfind("preload", 0) == 0;
}

// An entry may have fewer arguments than asked for. The empty string is static, so the returned
// reference stays valid after the call.
const std::string& arg(const sdk::JournalEntry& e, std::size_t i) {
    static const std::string none;
    return i < e.args.size() ? e.args[i] : none;
}

}  // namespace

// seen_ is an index into the journal and carries over between calls, so each entry is taken in
// once. This relies on entries being added at the end.
void OperatorView::update(engine::World& world) {
    auto* journal = world.find_service<sdk::Journal>();
    if (!journal || journal->size() == seen_) return;
    const auto& entries = journal->entries();
    for (; seen_ < entries.size(); ++seen_) {
        const sdk::JournalEntry& e = entries[seen_];
        if (e.network == "placement") {
            if (e.operation == "increasetext") continue;
            // A placement entry begins a new request and drops the calls gathered for the previous
            // one. A first argument of "order 2" becomes "list 2"; anything else is shown as
            // switched off.
            last_ = {
                e.frame,
                e.operation,
                arg(e, 0).rfind("order ", 0) == 0 ? "list " + arg(e, 0).substr(6) : "switched off",
                {}};
            continue;
        }
        if (e.network == "slot") {
            NetworkState& n = networks_[arg(e, 0)];
            const std::string& kind = arg(e, 1);
            if (e.operation == "filled") n = {"ready", kind, e.frame};
            if (e.operation == "failed") n = {"failed", kind + ": " + arg(e, 3), e.frame};
            // Ads on screen are kept apart from the network's state, so the network can load its
            // next ad meanwhile. The state goes back to idle because the ad that was ready is now
            // used.
            if (e.operation == "opened" || e.operation == "visible") {
                showing_[arg(e, 0)].emplace(kind, e.frame);
                n = {"idle", "", e.frame};
            }
            if (e.operation == "closed" || e.operation == "hidden") {
                showing_[arg(e, 0)].erase(kind);
                // Only an idle network restarts its clock here. If an ad opens at frame 600, a
                // load begins at 700 and the ad closes at 900, the network keeps "loading" since
                // 700.
                if (n.state == "idle") n.since = e.frame;
            }
            continue;
        }
        // The player's taps are no call; mediation's own decisions belong to the request's
        // waterfall but are no network with a state of its own.
        if (e.network == "screen") continue;
        if (e.network != "mediation") {
            NetworkState& n = networks_[e.network];
            if (n.state.empty()) n = {"idle", "", e.frame};
            if (is_load_call(e.operation)) n = {"loading", "", e.frame};
        }
        // Calls belong to the last request only if they fall in the same frame. Neighbouring calls
        // to one network share a line, while a return to an earlier network starts a new one, so
        // the order of the calls stays visible.
        if (e.frame == last_.frame && !last_.placement.empty()) {
            if (last_.calls.empty() || last_.calls.back().first != e.network)
                last_.calls.emplace_back(e.network, e.operation);
            else
                last_.calls.back().second += ", " + e.operation;
        }
    }
}

// Puts "showing" over the stored state in a copy. Once the ad closes, whatever the network did
// underneath appears again.
std::map<std::string, OperatorView::NetworkState> OperatorView::networks() const {
    std::map<std::string, NetworkState> out = networks_;
    for (const auto& [network, kinds] : showing_)
        if (!kinds.empty()) out[network] = {"showing", kinds.begin()->first, kinds.begin()->second};
    return out;
}

std::vector<std::string> OperatorView::lines(engine::World& world) const {
    std::vector<std::string> out;
    out.push_back("Ads at " + secs(world.time().frame_count) + "   (F1 hides, F2 moves)");
    const report::ConfigView c = report::live_config(world);
    std::string docs = "Documents:";
    for (const auto& d : c.documents) {
        docs += " " + d.name + " " + (d.status == "applied" ? "applied" : d.status);
        if (d.status == "not applied") docs += " (" + d.note + ")";
        docs += ";";
    }
    out.push_back(docs);
    for (std::size_t i = 0; i < c.orders.size(); ++i) {
        std::string l = "List " + std::to_string(i) + ":";
        for (const auto& t : c.orders[i]) l += " " + t;
        out.push_back(l);
    }
    for (const auto& [name, n] : networks()) {
        // This name is left out of the list of states, but its calls can still appear under the
        // last request.
        if (name == "flurry") continue;
        std::string l = name + ": " + n.state;
        if (!n.detail.empty()) l += " " + n.detail;
        l += " since " + secs(n.since);
        out.push_back(l);
    }
    if (last_.placement.empty()) {
        out.push_back("No ad request yet");
    } else {
        out.push_back("Last request " + last_.placement + " (" + last_.order + ") at " +
                      secs(last_.frame) + ":");
        if (last_.calls.empty()) out.push_back("  no network called");
        for (const auto& [network, calls] : last_.calls)
            out.push_back("  " + network + ": " + calls);
    }
    return out;
}

namespace {

// At scale 1 the text is 12 high; at 0.5 it would be 6 and is held at 10.
float text_size(float scale) {
    return std::max(12 * scale, 10.0f);
}

}  // namespace

ui::ScreenRect OperatorView::panel_rect(float fw, float fh, float scale, bool bottom,
                                        std::size_t line_count,
                                        const std::vector<ui::ScreenRect>& keep_clear) {
    const float size = text_size(scale), line = size * 1.25f, pad = size / 2;
    // For a frame of 1280x720 at scale 1, the width is 537.6, from 42 percent of the frame. Twenty
    // lines of 15 plus two margins of 6 make a height of 312, below the limit of 504.
    float w = std::min(fw * 0.42f, 560 * scale);
    const float h = std::min(fh * 0.7f, line * static_cast<float>(line_count) + 2 * pad);
    // At the top it stops short of the corner where a full-screen ad puts its close button.
    const float right = bottom ? fw : fw - 76 * scale;
    const float y = bottom ? fh - h : 0;
    // The game's buttons beside it push its left edge right: on a small screen the centred
    // menu column reaches under a panel of the usual width. A button too wide to pass (one
    // that leaves the panel no room to read) is covered rather than squeezing it to nothing.
    const float narrowest = std::min(w, 200 * scale);
    const float gap = 8 * scale;
    float left = right - w;
    // At the top of that frame the right edge is 1204 and the left may move as far as 1004. A
    // button ending at 800 moves it to 808; one ending at 1000 would need 1008 and is covered
    // instead.
    for (const ui::ScreenRect& b : keep_clear) {
        const bool beside = b.y < y + h && b.y + b.height > y;
        const bool under = b.x < right && b.x + b.width > left;
        if (beside && under && b.x + b.width + gap <= right - narrowest)
            left = std::max(left, b.x + b.width + gap);
    }
    w = right - left;
    return {left, y, w, h};
}

void OperatorView::draw(render::Painter& p, engine::World& world, int width, int height,
                        float scale, const std::vector<ui::ScreenRect>& keep_clear) {
    // Must come before lines, which only reads the stored state; otherwise the panel would lag
    // behind the journal.
    update(world);
    const std::vector<std::string> text = lines(world);
    // Small screens keep a size that reads; long lines are cut rather than wrapped.
    const float size = text_size(scale), line = size * 1.25f, pad = size / 2;
    const ui::ScreenRect panel = panel_rect(static_cast<float>(width), static_cast<float>(height),
                                            scale, bottom_, text.size(), keep_clear);
    const float w = panel.width, h = panel.height;
    p.rect(panel, {0, 0, 0, 0.7f});
    float y = panel.y + pad;
    // Stops at the first line that would cross the panel's lower edge, which happens when
    // panel_rect has capped the height.
    for (std::size_t i = 0; i < text.size() && y + line <= panel.y + h; ++i, y += line) {
        std::string l = text[i];
        // The width is measured with the dots included, so the shortened text fits together with
        // them. At least one character is kept, however narrow the panel.
        if (p.text_width(l, size) > w - 2 * pad) {
            while (l.size() > 1 && p.text_width(l + "...", size) > w - 2 * pad) l.pop_back();
            l += "...";
        }
        // The colour is found by searching the finished text, so these patterns must match the
        // wording that lines produces. Failure is tested first and wins over the others.
        engine::Color colour{0.88f, 0.88f, 0.88f, 1};
        if (l.find(": failed") != std::string::npos || l.find("not applied") != std::string::npos)
            colour = {1, 0.55f, 0.5f, 1};
        else if (l.find(": ready") != std::string::npos || l.find(": showing") != std::string::npos)
            colour = {0.6f, 1, 0.6f, 1};
        else if (i == 0)
            colour = {1, 0.9f, 0.5f, 1};
        p.text({panel.x + pad, y, w - 2 * pad, line}, l, size, colour, ui::TextAlign::Left);
    }
}

}  // namespace adgame
