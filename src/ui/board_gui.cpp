#include "ui/board_gui.h"

#include <algorithm>
#include <string>

#include "audio/sounds_manager.h"
#include "game/player_settings.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/ui/widgets.h"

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
}  // namespace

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
    previousButton.remap(map);
    nextButton.remap(map);
    for (Row& row : rows) {
        row.root.remap(map);
        row.dateText.remap(map);
        row.distanceText.remap(map);
        row.scoreText.remap(map);
        row.watchButton.remap(map);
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
    if (row < 0 || row >= kRowsPerPage || index >= list_.size() || !watch) return;
    // A copy: watching may close this screen, and with it the list.
    BoardEntry entry = list_[index];
    watch(entry);
}

void BoardGUI::OnBackButtonClick() {
    playMenuButtonSound();
    gameObject().setActive(false);
}

int BoardGUI::pageCount() const {
    return std::max(1, int((list_.size() + kRowsPerPage - 1) / kRowsPerPage));
}

void BoardGUI::show(Tab tab, int page, bool reread) {
    tab_ = tab;
    if (reread) list_ = entries ? entries(tab) : std::vector<BoardEntry>{};
    page_ = std::clamp(page, 0, pageCount() - 1);
    fill();
}

void BoardGUI::fill() {
    // The shown tab stands out in its own colour; pressing it again reads it anew.
    fillButton(todayButton, tab_ == Tab::today ? currentTabColor : tabColor);
    fillButton(allTimeButton, tab_ == Tab::allTime ? currentTabColor : tabColor);
    for (int k = 0; k < kRowsPerPage; ++k) {
        Row& row = rows[size_t(k)];
        size_t index = size_t(page_) * kRowsPerPage + size_t(k);
        GameObject* root = row.root.get();
        if (!root) continue;
        bool used = index < list_.size();
        root->setActive(used);
        if (!used) continue;
        const BoardEntry& entry = list_[index];
        setText(row.dateText, entry.date);
        setText(row.distanceText, std::to_string(entry.distance));
        setText(row.scoreText, std::to_string(entry.score));
        if (Button* w = row.watchButton.get()) w->gameObject().setActive(bool(watch));
    }
    if (TextLabel* empty = emptyText.get()) {
        empty->gameObject().setActive(list_.empty());
        empty->localizationKey = tab_ == Tab::today ? "board.emptytoday" : "board.emptyalltime";
        if (const Localization* loc = engine().services().localization)
            empty->text = std::string(loc->text(empty->localizationKey));
    }
    bool paged = pageCount() > 1;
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

}  // namespace tvk
