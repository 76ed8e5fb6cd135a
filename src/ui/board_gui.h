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
class PrefsStore;
class TextLabel;

// One kept run as the board lists it.
struct BoardEntry {
    std::string date;  // YYYY-MM-DD, the day the run started (UTC)
    int distance = 0;
    int score = 0;
    std::string replay;  // what WATCH plays: the kept replay's name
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
class BoardGUI : public Behaviour<BoardGUI> {
  public:
    enum class Tab { today, allTime };
    static constexpr int kRowsPerPage = 5;

    struct Row {
        Ref<GameObject> root;
        Ref<TextLabel> dateText;
        Ref<TextLabel> distanceText;
        Ref<TextLabel> scoreText;
        Ref<Button> watchButton;
    };

    static Ref<BoardGUI> instance;

    Ref<TextLabel> playerNameText;
    Ref<TextLabel> pageText;
    Ref<TextLabel> emptyText;
    Ref<Button> todayButton;
    Ref<Button> allTimeButton;
    Ref<Button> previousButton;
    Ref<Button> nextButton;
    std::array<Row, kRowsPerPage> rows;
    Rgba tabColor{1, 1, 1, 1};         // a tab's fill
    Rgba currentTabColor{1, 1, 1, 1};  // the shown tab's fill
    std::function<std::vector<BoardEntry>(Tab)> entries;
    std::function<void(const BoardEntry&)> watch;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
    void remapRefs(const RefMap& map) override;

    // Opens on `tab`'s first page over whatever is shown; BACK closes it again.
    void Activate(Tab tab = Tab::today);
    void OnTodayClick();
    void OnAllTimeClick();
    void OnPreviousPageClick();
    void OnNextPageClick();
    void OnWatchClick(int row);
    void OnBackButtonClick();

    Tab tab() const { return tab_; }
    int page() const { return page_; }
    int pageCount() const;
    const std::vector<BoardEntry>& shown() const { return list_; }

  private:
    // Shows `tab` at `page`, reading its runs anew when `reread`.
    void show(Tab tab, int page, bool reread);
    void fill();

    Tab tab_ = Tab::today;
    int page_ = 0;
    std::vector<BoardEntry> list_;
};

// The name the board shows: the one the player set, else `unnamed` until the settings give
// the player a generated one.
std::string boardPlayerName(const PrefsStore& prefs, std::string_view unnamed);

}  // namespace tvk
