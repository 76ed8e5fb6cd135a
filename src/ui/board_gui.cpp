#include "ui/board_gui.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "audio/sounds_manager.h"
#include "game/player_settings.h"
#include "platform/core/clock.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/notice_line.h"
#include "platform/ui/utf8.h"
#include "platform/ui/widgets.h"
#include "replay/replay.h"
#include "replay/run_streams.h"
#include "services/board_client.h"

namespace tvk {

Ref<BoardGUI> BoardGUI::instance;

namespace {
void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}

void setText(const Ref<TextLabel>& label, std::string text) {
    if (TextLabel* l = label.get()) l->text = std::move(text);
}

void fillButton(const Ref<Button>& button, Rgba color) {
    Button* b = button.get();
    if (Image* image = b ? b->gameObject().getComponent<Image>() : nullptr) image->color = color;
}

template <class T>
void showPart(const Ref<T>& part, bool shown) {
    if (T* p = part.get()) p->gameObject().setActive(shown);
}

void showObject(const Ref<GameObject>& o, bool shown) {
    if (GameObject* g = o.get()) g->setActive(shown);
}

std::string_view textOf(Engine& e, const char* key) {
    const Localization* loc = e.services().localization;
    return loc ? loc->text(key) : std::string_view();
}

// `text` with each `{name}` of `values` put in, in one pass: what is put in is never read
// for further names.
std::string filled(std::string_view text,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        bool put = false;
        for (const auto& [name, value] : values) {
            if (text.substr(i, name.size()) == name) {
                out += value;
                i += name.size();
                put = true;
                break;
            }
        }
        if (!put) out += text[i++];
    }
    return out;
}

// Nothing a name may hold that would not read as a letter of it: controls, the invisible
// and direction-changing marks, the line and paragraph breaks, and the tag characters.
bool hidden(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

OnlineRow rowOf(const OnlineBoardEntry& e, const std::string& me) {
    return {e.rank, shownBoardName(e.name), e.score, e.run, !me.empty() && e.player == me};
}
}  // namespace

std::string shownBoardName(std::string_view name) {
    std::vector<char32_t> decoded;
    decodeUtf8(name.substr(0, 1024), decoded);
    std::vector<char32_t> kept;
    for (char32_t c : decoded)
        if (!hidden(c)) kept.push_back(c);
    if (kept.size() > kShownNameLength) {
        kept.resize(kShownNameLength - 1);
        kept.push_back(U'\u2026');
    }
    std::string out;
    for (char32_t c : kept)
        appendUtf8(out, c);
    return out;
}

std::string boardPlayerName(const PrefsStore& prefs, std::string_view unnamed) {
    std::string name = player_settings::playerName(prefs);
    return name.empty() ? std::string(unnamed) : name;
}

void BoardGUI::onCreate() {
    instance = this;
}

// The runs and the name are read afresh each time the board opens: a run kept or a name
// changed since shows at once. A player who never named themselves gets a drawn name here, the
// same one the settings card then shows.
void BoardGUI::onEnable() {
    player_settings::ensurePlayerName(engine().prefs(), engine().sideRandom());
    show(tab_, 0, true);
}

// A board closed is asked nothing more: what it was waiting for is dropped when it comes.
void BoardGUI::onDisable() {
    ++asked_;
    waitingFor_ = 0;
    fetchingReplay_ = false;
}

void BoardGUI::onFrame() {
    const Localization* loc = engine().services().localization;
    if (loc) setText(playerNameText, boardPlayerName(engine().prefs(), loc->text("board.unnamed")));
}

void BoardGUI::remapRefs(const RefMap& map) {
    playerNameText.remap(map);
    pageText.remap(map);
    emptyText.remap(map);
    todayButton.remap(map);
    allTimeButton.remap(map);
    onlineTodayButton.remap(map);
    onlineAllTimeButton.remap(map);
    header.remap(map);
    onlineHeader.remap(map);
    standing.remap(map);
    standingText.remap(map);
    notice.remap(map);
    previousButton.remap(map);
    nextButton.remap(map);
    for (Row& row : rows) {
        row.root.remap(map);
        row.dateText.remap(map);
        row.distanceText.remap(map);
        row.scoreText.remap(map);
        row.watchButton.remap(map);
        row.rankText.remap(map);
        row.nameText.remap(map);
    }
}

void BoardGUI::Activate(Tab tab) {
    tab_ = tab;
    if (gameObject().activeSelf()) {
        show(tab, 0, true);
        return;
    }
    gameObject().setActive(true);
}

void BoardGUI::OnTodayClick() {
    playMenuButtonSound();
    show(Tab::today, 0, true);
}

void BoardGUI::OnAllTimeClick() {
    playMenuButtonSound();
    show(Tab::allTime, 0, true);
}

void BoardGUI::OnOnlineTodayClick() {
    playMenuButtonSound();
    show(Tab::onlineToday, 0, true);
}

void BoardGUI::OnOnlineAllTimeClick() {
    playMenuButtonSound();
    show(Tab::onlineAllTime, 0, true);
}

void BoardGUI::OnPreviousPageClick() {
    playMenuButtonSound();
    if (page_ > 0) show(tab_, page_ - 1, false);
}

void BoardGUI::OnNextPageClick() {
    playMenuButtonSound();
    if (page_ + 1 < pageCount()) show(tab_, page_ + 1, false);
}

void BoardGUI::OnWatchClick(int row) {
    playMenuButtonSound();
    size_t index = size_t(page_) * kRowsPerPage + size_t(row);
    if (row < 0 || row >= kRowsPerPage || index >= listSize()) return;
    if (!isOnline(tab_)) {
        if (!watch) return;
        // A copy: watching may close this screen, and with it the list.
        BoardEntry entry = list_[index];
        watch(entry);
        return;
    }
    BoardClient* client = engine().services().find<BoardClient>();
    const std::string run = onlineRows_[index].run;
    if (!watchReplay || fetchingReplay_ || run.empty()) return;
    if (!client) {
        tell("board.watchfailed", 3);
        return;
    }
    fetchingReplay_ = true;
    // Up while the fetch may last: the client gives up within its own time limit.
    tell("board.loading", 15);
    Ref<BoardGUI> self = this;
    client->fetchReplay(run, [self, asked = asked_](bool ok, const std::string& bytesOrError) {
        if (BoardGUI* board = self.get()) board->replayCame(asked, ok, bytesOrError);
    });
}

void BoardGUI::replayCame(int asked, bool ok, const std::string& bytesOrError) {
    if (asked != asked_ || !fetchingReplay_) return;
    fetchingReplay_ = false;
    Replay replay;
    std::string why;
    if (!ok || !decodeReplay(bytesOrError, replay, &why)) {
        if (engine().services().log)
            engine().services().log->debug("board: no replay to watch: " +
                                           (ok ? why : bytesOrError));
        tell("board.watchfailed", 3);
        return;
    }
    hideNotice();
    if (watchReplay) watchReplay(replay);
}

void BoardGUI::hideNotice() {
    if (NoticeLine* line = notice.get()) {
        line->gameObject().setActive(false);
        showObject(standing, true);
    }
}

void BoardGUI::tell(const char* key, float seconds) {
    if (NoticeLine* line = notice.get()) {
        line->seconds = seconds;
        line->show(std::string(textOf(engine(), key)));
    }
}

void BoardGUI::OnBackButtonClick() {
    playMenuButtonSound();
    gameObject().setActive(false);
}

size_t BoardGUI::listSize() const {
    return isOnline(tab_) ? (online_ == Online::shown ? onlineRows_.size() : 0) : list_.size();
}

int BoardGUI::pageCount() const {
    return std::max(1, int((listSize() + kRowsPerPage - 1) / kRowsPerPage));
}

void BoardGUI::show(Tab tab, int page, bool reread) {
    if (tab != tab_ || reread) {
        // What was asked for the tab shown before is no longer wanted.
        ++asked_;
        waitingFor_ = 0;
        fetchingReplay_ = false;
        hideNotice();
    }
    tab_ = tab;
    if (reread && !isOnline(tab)) list_ = entries ? entries(tab) : std::vector<BoardEntry>{};
    if (reread && isOnline(tab)) askBoard();
    page_ = std::clamp(page, 0, pageCount() - 1);
    fill();
}

// Both pages of the tab are asked at once; the rows show when both have come.
void BoardGUI::askBoard() {
    top_.clear();
    around_.clear();
    onlineRows_.clear();
    myRank_ = total_ = 0;
    BoardClient* client = engine().services().find<BoardClient>();
    if (!client) {
        online_ = Online::offline;
        return;
    }
    online_ = Online::loading;
    const Clock* clock = engine().services().clock;
    const std::string board =
        tab_ == Tab::onlineToday ? utcDate(clock ? clock->utcSeconds() : 0) : "alltime";
    Ref<BoardGUI> self = this;
    const int asked = asked_;
    // A player the board does not know yet has no row of their own to be shown around.
    const bool known = !client->playerId().empty();
    waitingFor_ = known ? 2 : 1;
    client->fetchTop(board, kOnlineTop, [self, asked](const OnlineBoardPage& page) {
        if (BoardGUI* b = self.get()) b->pageCame(asked, false, page);
    });
    if (known) {
        client->fetchAround(board, kOnlineAround, [self, asked](const OnlineBoardPage& page) {
            if (BoardGUI* b = self.get()) b->pageCame(asked, true, page);
        });
    }
}

void BoardGUI::pageCame(int asked, bool around, const OnlineBoardPage& page) {
    if (asked != asked_ || waitingFor_ == 0) return;
    if (!page.ok) {
        // No answer, or a board that cannot serve now, is offline; any other failure is
        // the board refusing.
        waitingFor_ = 0;
        online_ = page.status == 0 || page.status >= 500 ? Online::offline : Online::failed;
        if (engine().services().log) engine().services().log->debug("board: " + page.error);
        fill();
        return;
    }
    BoardClient* client = engine().services().find<BoardClient>();
    const std::string me = client ? client->playerId() : std::string();
    std::vector<OnlineRow>& rowsOf = around ? around_ : top_;
    for (const OnlineBoardEntry& e : page.entries)
        rowsOf.push_back(rowOf(e, me));
    total_ = std::max(total_, page.total);
    if (--waitingFor_ > 0) return;
    // The top, then the rows around the player that it does not hold already, by rank.
    // The board may have moved between the two answers: a rank listed twice keeps the
    // player's own row.
    onlineRows_ = top_;
    for (const OnlineRow& r : around_) {
        auto same = std::find_if(onlineRows_.begin(), onlineRows_.end(),
                                 [&](const OnlineRow& o) { return o.rank == r.rank; });
        if (same == onlineRows_.end())
            onlineRows_.push_back(r);
        else if (r.mine)
            *same = r;
    }
    std::stable_sort(onlineRows_.begin(), onlineRows_.end(),
                     [](const OnlineRow& a, const OnlineRow& b) { return a.rank < b.rank; });
    for (const OnlineRow& r : onlineRows_)
        if (r.mine && myRank_ == 0) myRank_ = r.rank;
    online_ = Online::shown;
    page_ = std::clamp(page_, 0, pageCount() - 1);
    fill();
}

void BoardGUI::fill() {
    // The shown tab stands out in its own colour; pressing it again reads it anew.
    const bool online = isOnline(tab_);
    const bool hasBoard = engine().services().find<BoardClient>() != nullptr;
    fillButton(todayButton, tab_ == Tab::today ? currentTabColor : tabColor);
    fillButton(allTimeButton, tab_ == Tab::allTime ? currentTabColor : tabColor);
    fillButton(onlineTodayButton, tab_ == Tab::onlineToday ? currentTabColor : tabColor);
    fillButton(onlineAllTimeButton, tab_ == Tab::onlineAllTime ? currentTabColor : tabColor);
    // Without an online board there is nothing to ask: its tabs are not offered.
    showPart(onlineTodayButton, hasBoard || tab_ == Tab::onlineToday);
    showPart(onlineAllTimeButton, hasBoard || tab_ == Tab::onlineAllTime);
    const bool rowsShown = !online || online_ == Online::shown;
    showObject(header, !online);
    showObject(onlineHeader, online && online_ == Online::shown && !onlineRows_.empty());
    fillRows();
    fillStatus();
    showPart(standingText, online && online_ == Online::shown);
    bool paged = rowsShown && pageCount() > 1;
    if (Button* b = previousButton.get()) {
        b->gameObject().setActive(paged);
        b->looksDisabled = page_ == 0;
    }
    if (Button* b = nextButton.get()) {
        b->gameObject().setActive(paged);
        b->looksDisabled = page_ + 1 >= pageCount();
    }
    setText(pageText, paged ? std::to_string(page_ + 1) + " / " + std::to_string(pageCount()) : "");
}

void BoardGUI::fillRows() {
    const bool online = isOnline(tab_);
    const size_t count = listSize();
    for (int k = 0; k < kRowsPerPage; ++k) {
        Row& row = rows[size_t(k)];
        size_t index = size_t(page_) * kRowsPerPage + size_t(k);
        GameObject* root = row.root.get();
        if (!root) continue;
        bool used = index < count;
        root->setActive(used);
        if (!used) continue;
        showPart(row.dateText, !online);
        showPart(row.distanceText, !online);
        showPart(row.rankText, online);
        showPart(row.nameText, online);
        bool mine = false;
        bool watchable = false;
        if (online) {
            const OnlineRow& entry = onlineRows_[index];
            mine = entry.mine;
            setText(row.rankText, std::to_string(entry.rank));
            setText(row.nameText, entry.name.empty()
                                      ? std::string(textOf(engine(), "board.unnamed"))
                                      : entry.name);
            setText(row.scoreText, std::to_string(entry.score));
            watchable = bool(watchReplay) && !entry.run.empty();
        } else {
            const BoardEntry& entry = list_[index];
            setText(row.dateText, entry.date);
            setText(row.distanceText, std::to_string(entry.distance));
            setText(row.scoreText, std::to_string(entry.score));
            watchable = bool(watch);
        }
        if (Image* fillImage = root->getComponent<Image>())
            fillImage->color = mine ? myRowColor : rowColor;
        if (Button* w = row.watchButton.get()) w->gameObject().setActive(watchable);
    }
}

// The line over the rows when there are none to show: the tab is empty, or still waits for
// the board, or the board failed. On an online tab, the player's standing once it came.
void BoardGUI::fillStatus() {
    const char* key = nullptr;
    if (!isOnline(tab_)) {
        if (list_.empty()) key = tab_ == Tab::today ? "board.emptytoday" : "board.emptyalltime";
    } else if (online_ == Online::loading) {
        key = "board.loading";
    } else if (online_ == Online::offline) {
        key = "notice.boardoffline";
    } else if (online_ == Online::failed) {
        key = "board.failed";
    } else if (onlineRows_.empty()) {
        key = "board.emptyonline";
    }
    if (TextLabel* empty = emptyText.get()) {
        empty->gameObject().setActive(key != nullptr);
        if (key) {
            empty->localizationKey = key;
            empty->text = std::string(textOf(engine(), key));
        }
    }
    if (!isOnline(tab_) || online_ != Online::shown) return;
    std::string line =
        myRank_ > 0
            ? filled(textOf(engine(), "board.yourrank"),
                     {{"{n}", std::to_string(myRank_)}, {"{total}", std::to_string(total_)}})
            : std::string(textOf(engine(), "board.notranked"));
    setText(standingText, std::move(line));
}

}  // namespace tvk
