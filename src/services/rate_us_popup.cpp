#include "services/rate_us_popup.h"

#include "game/tavrik_game_manager.h"
#include "platform/core/localization.h"
#include "platform/engine/engine.h"
#include "platform/engine/one_per_launch.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/notice_line.h"
#include "services/open_address.h"
#include "shop/shop_gui.h"
#include "ui/game_over_gui.h"
#include "ui/main_menu_gui.h"

namespace tvk {

Ref<RateUsPopup> RateUsPopup::instance;

namespace {

template <typename Screen>
Screen* shown(const Ref<Screen>& screen) {
    Screen* s = screen.get();
    return s && s->gameObject().activeInHierarchy() ? s : nullptr;
}

// Tells `key`'s text on the notice line of the screen the card stood over (the menu, the game
// over or the shop, whichever is shown once the outcome is known).
void tellOnShownScreen(Engine& engine, const char* key) {
    NoticeLine* line = nullptr;
    if (MainMenuGUI* menu = shown(MainMenuGUI::instance))
        line = menu->notice.get();
    else if (GameOverGUI* over = shown(GameOverGUI::instance))
        line = over->notice.get();
    else if (ShopGUI* shop = shown(ShopGUI::instance))
        line = shop->notice.get();
    const Localization* loc = engine.services().localization;
    if (line && loc) line->show(std::string(loc->text(key)));
}

}  // namespace

// The first one of the launch lives on; a reload's copy removes itself at once.
void RateUsPopup::onCreate() {
    keepFirstOfLaunch(instance, *this);
}

void RateUsPopup::onStart() {
    startRoutine(PopUpShowRoutine());
}

Routine RateUsPopup::PopUpShowRoutine() {
    const double pause = 1;
    totalSecondsElapsed = GetSecondsElapsed();
    while (GetRateStatusFromPrefs() == remind) {
        while (totalSecondsElapsed < showEveryXSeconds) {
            co_await waitSeconds(pause);
            totalSecondsElapsed += 1;
            SaveSecondsElapsed(totalSecondsElapsed);
        }
        // While the card is up nothing changes until it is answered, which is when the
        // answer is saved: no need to read the saved status every frame meanwhile.
        while (showing)
            co_await waitEndOfFrame();
        if (GetRateStatusFromPrefs() == remind) {
            for (;;) {
                TavrikGameManager* gm = TavrikGameManager::instance.get();
                if (!gm || gm->gameState != TavrikGameManager::GameState::game) break;
                co_await waitEndOfFrame();
            }
            Show();
            ResetTotalSecondsElapsed();
        }
        co_await waitEndOfFrame();
    }
}

RateCard RateUsPopup::card() const {
    RateCard c;
    c.appleId = appleID;
    c.androidUrl = androidAppURL;
    return c;
}

void RateUsPopup::Show() {
    showing = true;
    DialogService* dialogs = engine().services().find<DialogService>();
    if (!dialogs) return;
    RateCard c = card();
    Engine* e = &engine();
    Dialog d = rateDialog(c, [e, url = c.androidUrl] {
        if (url.empty()) return;
        openAddress(*e, url, [e](bool opened) {
            if (!opened) tellOnShownScreen(*e, "notice.openfailed");
        });
    });
    Ref<RateUsPopup> self = this;
    dialogs->showDialog(d, [self](int button) {
        if (RateUsPopup* p = self.get()) p->OnRatePopUpClose(rateAnswerOf(button));
    });
}

void RateUsPopup::OnRatePopUpClose(RateAnswer answer) {
    if (engine().tracing())
        engine().trace("dialog", {{"kind", "rate"}, {"answer", rateAnswerName(answer)}});
    PrefsStore& prefs = engine().prefs();
    switch (answer) {
        case RateAnswer::Rated:
            prefs.setString(statusKey, rated);
            showing = false;
            break;
        case RateAnswer::RemindLater:
            prefs.setString(statusKey, remind);
            showing = false;
            break;
        case RateAnswer::Declined:
            prefs.setString(statusKey, decline);
            showing = false;
            break;
        case RateAnswer::Closed:
            break;
    }
}

std::string RateUsPopup::GetRateStatusFromPrefs() {
    return engine().prefs().getString(statusKey, remind);
}

// A negative count is no count: it would hold the offer back for ever.
int RateUsPopup::GetSecondsElapsed() {
    int seconds = engine().prefs().getInt(secondsKey, 0);
    return seconds < 0 ? 0 : seconds;
}

void RateUsPopup::SaveSecondsElapsed(int seconds) {
    engine().prefs().setInt(secondsKey, seconds);
}

void RateUsPopup::ResetTotalSecondsElapsed() {
    totalSecondsElapsed = 0;
    SaveSecondsElapsed(0);
}

}  // namespace tvk
