#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"

namespace tvk {

class Button;
class GameObject;
class NoticeLine;
class PrefsStore;
class TextLabel;
struct OnlineBoardPage;
struct Replay;

// One kept run as the board lists it.
struct BoardEntry {
    std::string date;  // YYYY-MM-DD, the day the run started (UTC)
    int distance = 0;
    int score = 0;
    std::string replay;  // what WATCH plays: the kept replay's name
};

// One row of an online tab.
struct OnlineRow {
    int rank = 0;
    std::string name;  // as shown: see shownBoardName
    int score = 0;
    std::string run;  // the board's run id: WATCH fetches its replay
    bool mine = false;
};

// The device's board: TODAY (this device's attempts at today's corridor) and ALL TIME (its
// best runs), a page of rows at a time, each with its date, distance, score and WATCH, under
// the player's name. It opens over the screen that called it and goes back to it.
//
// Scene: the screen's root object "BoardGUI", inactive at start, with this component; the
// labels `playerNameText`, `pageText` and `emptyText`; the tab buttons `todayButton` and
// `allTimeButton`; `rows`, each a row object with its labels and WATCH button; the page
// buttons `previousButton` and `nextButton`. `entries` gives a tab's runs, best first;
// `watch` plays one; the player's name is read from the saved data each time it opens. Buttons:
// today -> OnTodayClick, all time -> OnAllTimeClick, previous -> OnPreviousPageClick, next ->
// OnNextPageClick, back -> OnBackButtonClick, row k's WATCH -> OnWatchClick(k).
//
// With an online board (a BoardClient among the services) two more tabs, ONLINE TODAY (the
// daily board of today's UTC date) and ONLINE ALL TIME, list its top 10 and the five rows
// around the player, the player's row marked, with the player's rank on `standingText`. A tab
// asks the board each time it is opened and shows `emptyText` while it waits or when the
// board fails; answers to an earlier opening are dropped. A row's WATCH fetches its replay
// and hands it to `watchReplay`; `notice` (over `standing`) tells the wait and a failure.
// Scene: the buttons `onlineTodayButton` and `onlineAllTimeButton` (online today ->
// OnOnlineTodayClick, online all time -> OnOnlineAllTimeClick), the column names `header`
// of the device's tabs and `onlineHeader` of the online ones, and in each row its
// `rankText` and `nameText`.
class BoardGUI : public Behaviour<BoardGUI> {
  public:
    enum class Tab { today, allTime, onlineToday, onlineAllTime };
    // What an online tab shows.
    enum class Online { loading, offline, failed, shown };
    static constexpr int kOnlineTop = 10;
    static constexpr int kOnlineAround = 5;
    static constexpr int kRowsPerPage = 5;

    struct Row {
        Ref<GameObject> root;
        Ref<TextLabel> dateText;
        Ref<TextLabel> distanceText;
        Ref<TextLabel> scoreText;
        Ref<Button> watchButton;
        Ref<TextLabel> rankText;  // the online tabs'
        Ref<TextLabel> nameText;
    };

    static Ref<BoardGUI> instance;

    Ref<TextLabel> playerNameText;
    Ref<TextLabel> pageText;
    Ref<TextLabel> emptyText;
    Ref<Button> todayButton;
    Ref<Button> allTimeButton;
    Ref<Button> onlineTodayButton;
    Ref<Button> onlineAllTimeButton;
    Ref<GameObject> header;
    Ref<GameObject> onlineHeader;
    Ref<GameObject> standing;  // holds standingText; the notice hides it while up
    Ref<TextLabel> standingText;
    Ref<NoticeLine> notice;
    Ref<Button> previousButton;
    Ref<Button> nextButton;
    std::array<Row, kRowsPerPage> rows;
    Rgba tabColor{1, 1, 1, 1};         // a tab's fill
    Rgba currentTabColor{1, 1, 1, 1};  // the shown tab's fill
    Rgba rowColor{1, 1, 1, 1};
    Rgba myRowColor{1, 1, 1, 1};  // the player's own row on an online tab
    std::function<std::vector<BoardEntry>(Tab)> entries;
    std::function<void(const BoardEntry&)> watch;
    std::function<void(const Replay&)> watchReplay;  // an online row's, once fetched

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Opens on `tab`'s first page over whatever is shown; BACK closes it again.
    void Activate(Tab tab = Tab::today);
    void OnTodayClick();
    void OnAllTimeClick();
    void OnOnlineTodayClick();
    void OnOnlineAllTimeClick();
    void OnPreviousPageClick();
    void OnNextPageClick();
    void OnWatchClick(int row);
    void OnBackButtonClick();

    Tab tab() const { return tab_; }
    int page() const { return page_; }
    int pageCount() const;
    const std::vector<BoardEntry>& shown() const { return list_; }
    static bool isOnline(Tab tab) { return tab == Tab::onlineToday || tab == Tab::onlineAllTime; }
    // The online tab's state, its rows (best first) and the player's rank (0: none).
    Online online() const { return online_; }
    const std::vector<OnlineRow>& onlineRows() const { return onlineRows_; }
    int myRank() const { return myRank_; }
    int onlineTotal() const { return total_; }
    bool fetchingReplay() const { return fetchingReplay_; }

  private:
    // Shows `tab` at `page`, reading its runs anew when `reread`.
    void show(Tab tab, int page, bool reread);
    void fill();
    void fillRows();
    void fillStatus();
    size_t listSize() const;
    void askBoard();
    void pageCame(int asked, bool around, const OnlineBoardPage& page);
    void replayCame(int asked, bool ok, const std::string& bytesOrError);
    void tell(const char* key, float seconds);
    void hideNotice();

    Tab tab_ = Tab::today;
    int page_ = 0;
    std::vector<BoardEntry> list_;
    // The online tab: what was asked last (answers to an earlier question are dropped).
    int asked_ = 0;
    int waitingFor_ = 0;
    Online online_ = Online::loading;
    std::vector<OnlineRow> top_;
    std::vector<OnlineRow> around_;
    std::vector<OnlineRow> onlineRows_;
    int myRank_ = 0;
    int total_ = 0;
    bool fetchingReplay_ = false;
};

// The name the board shows: the one the player set, else `unnamed` until the settings give
// the player a generated one.
std::string boardPlayerName(const PrefsStore& prefs, std::string_view unnamed);

// A name the online board sent, as a row shows it: text only, whatever came. Controls and
// invisible or direction-changing characters are left out, bytes that are no UTF-8 show as
// U+FFFD, and past `kShownNameLength` characters (the board's own limit) it is cut, ending
// in an ellipsis.
inline constexpr size_t kShownNameLength = 16;
std::string shownBoardName(std::string_view name);

}  // namespace tvk
