/*
 * Shows the player's settings on a card and writes each change to the preferences as it is made.
 * The button handlers change one setting and then call showValues, which reads the values back
 * from where they live instead of keeping copies. The exception is the name, held here as typed
 * because it may be invalid halfway through an edit. Opening the card loads that name and asks for
 * text input, each frame feeds typed text into it, and closing gives the input up. A language
 * change also goes through applyLanguage, which refreshes texts held by other screens.
 */
#include "ui/settings_gui.h"

#include "audio/background_music.h"
#include "audio/sounds_manager.h"
#include "game/language_choice.h"
#include "game/player_name.h"
#include "game/player_settings.h"
#include "platform/core/localization.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/prefs/prefs_store.h"
#include "platform/ui/widgets.h"
#include "services/share_manager.h"
#include "ui/increase_text.h"
#include "ui/main_menu_gui.h"

namespace tvk {

namespace {

void playMenuButtonSound() {
    if (SoundsManager* sounds = SoundsManager::instance.get()) sounds->PlayMenuButtonSound();
}

}  // namespace

void SettingsGUI::remapRefs(const RefMap& map) {
    soundValue.remap(map);
    musicValue.remap(map);
    vibrationValue.remap(map);
    reducedMotionValue.remap(map);
    languageValue.remap(map);
    nameValue.remap(map);
}

// The name on the card is the saved one; a player who never had one gets one drawn now.
void SettingsGUI::onEnable() {
    // A seed given beforehand through seedNames is kept, which makes the drawn names repeatable;
    // otherwise the stream is seeded once and goes on across openings.
    if (!namesSeeded_) seedNames(entropySeed());
    name_ = player_settings::ensurePlayerName(engine().prefs(), names_);
    engine().input().setTextWanted(true);
    showValues();
}

void SettingsGUI::onDisable() {
    // Pairs with the request in onEnable, so text input is given up however the card gets hidden.
    engine().input().setTextWanted(false);
}

void SettingsGUI::onFrame() {
    std::string typed = engine().input().takeTyped();
    if (!typed.empty()) TypeName(typed);
    // Repeated each frame, so a setting changed from elsewhere shows here too.
    showValues();
}

void SettingsGUI::Activate() {
    gameObject().setActive(true);
}

void SettingsGUI::Deactivate() {
    gameObject().setActive(false);
}

bool SettingsGUI::shown() const {
    // A card under an inactive parent counts as not shown, even if its own object is active.
    return gameObject().activeInHierarchy();
}

void SettingsGUI::OnSoundButtonClick() {
    // The switch flips before the click sound is asked for, so the request is made under the new
    // setting.
    SoundsManager::SetAudioEnabled(!SoundsManager::audioEnabled);
    playMenuButtonSound();
    showValues();
}

void SettingsGUI::OnMusicButtonClick() {
    playMenuButtonSound();
    // With a music player present the change goes through it; without one the saved preference is
    // flipped directly. showValues reads by the same split.
    if (BackgroundMusic* music = BackgroundMusic::instance.get()) {
        music->SetMusicEnabled(!music->musicEnabled());
    } else {
        PrefsStore& prefs = engine().prefs();
        player_settings::setMusic(prefs, !player_settings::music(prefs));
    }
    showValues();
}

void SettingsGUI::OnVibrationButtonClick() {
    playMenuButtonSound();
    PrefsStore& prefs = engine().prefs();
    player_settings::setVibration(prefs, !player_settings::vibration(prefs));
    showValues();
}

void SettingsGUI::OnReducedMotionButtonClick() {
    playMenuButtonSound();
    PrefsStore& prefs = engine().prefs();
    player_settings::setReducedMotion(prefs, !player_settings::reducedMotion(prefs));
    showValues();
}

void SettingsGUI::OnLanguageButtonClick() {
    playMenuButtonSound();
    PrefsStore& prefs = engine().prefs();
    std::string saved = player_settings::language(prefs);
    std::span<const std::string_view> languages = interfaceLanguages();
    // The device's (no choice), then each of the eleven; a saved device name such as
    // "ChineseSimplified" stands at its translation's place.
    size_t at = 0;
    // An empty or unknown saved name leaves `at` at 0, the device's place.
    if (isKnownDeviceLanguage(saved)) {
        std::string current = interfaceLanguageFor(saved);
        for (size_t i = 0; i < languages.size(); ++i) {
            if (languages[i] == current) at = i + 1;
        }
    }
    // One place more than there are languages: with eleven, place 0 leads to 1, which is
    // languages[0], and place 11 gives 12 % 12 = 0, the device again.
    size_t next = (at + 1) % (languages.size() + 1);
    // Saved before applyLanguage, which is passed nothing and looks the choice up again.
    player_settings::setLanguage(prefs, next == 0 ? std::string_view() : languages[next - 1]);
    applyLanguage();
    showValues();
}

void SettingsGUI::OnNewNameButtonClick() {
    playMenuButtonSound();
    // Replaces whatever was typed, valid or not, and is saved without passing through TypeName.
    name_ = player_name::generate(names_);
    player_settings::setPlayerName(engine().prefs(), name_);
    showValues();
}

void SettingsGUI::OnCloseButtonClick() {
    playMenuButtonSound();
    Deactivate();
}

void SettingsGUI::TypeName(std::string_view typed) {
    // Each round appends the text up to the next '\b', then erases one character. Typing "ab\bc"
    // after "X" gives "Xab", "Xa", then "Xac"; a leading '\b' appends nothing and erases from the
    // existing name.
    for (size_t i = 0; i < typed.size();) {
        size_t erase = typed.find('\b', i);
        if (erase == std::string_view::npos) erase = typed.size();
        name_ = player_name::append(name_, typed.substr(i, erase - i));
        if (erase < typed.size()) name_ = player_name::eraseLast(name_);
        i = erase + 1;
    }
    // The finished form is what gets saved, while `name_` stays as typed so that editing can go on
    // from it.
    std::string keep = player_name::finished(name_);
    if (!keep.empty()) player_settings::setPlayerName(engine().prefs(), keep);
    showValues();
}

// The labels that follow their keys change with the language by themselves; the texts the
// screens keep as plain strings are read again here.
void SettingsGUI::applyLanguage() {
    Engine& e = engine();
    std::string language = interfaceLanguageFor(chosenLanguageName(e));
    e.log().debug(language);
    Localization* loc = e.services().localization;
    if (!loc) return;
    // The language must be switched before the texts below are read, or they would come back in
    // the former one.
    loc->setLanguage(language);
    if (MainMenuGUI* menu = MainMenuGUI::instance.get()) menu->ReadCaptions();
    if (IncreaseText* popup = IncreaseText::instance.get()) {
        // Emptied first, since the loop appends and would otherwise leave the former language's
        // messages in front.
        popup->messages.clear();
        for (const char* key : {"popup.smash2", "popup.smash3", "popup.smash4"})
            popup->messages.emplace_back(loc->text(key));
    }
    if (ShareManager* share = ShareManager::instance.get())
        share->shareMessage = std::string(loc->text("share.message"));
}

void SettingsGUI::showValues() {
    Engine& e = engine();
    const Localization* loc = e.services().localization;
    auto say = [loc](const char* key) {
        // Without a localization service the key itself is shown.
        return loc ? std::string(loc->text(key)) : std::string(key);
    };
    auto onOff = [&](const Ref<TextLabel>& label, bool on) {
        if (TextLabel* t = label.get()) t->text = say(on ? "settings.on" : "settings.off");
    };
    const PrefsStore& prefs = e.prefs();
    onOff(soundValue, SoundsManager::audioEnabled);
    const BackgroundMusic* music = BackgroundMusic::instance.get();
    onOff(musicValue, music ? music->musicEnabled() : player_settings::music(prefs));
    // The sound switch silences the music too: its switch looks idle while the sound is off.
    if (TextLabel* t = musicValue.get(); t && t->gameObject().parent()) {
        // The button is looked for on the label's parent. Only its look is set here;
        // OnMusicButtonClick makes no check of it.
        if (Button* b = t->gameObject().parent()->getComponent<Button>())
            b->looksDisabled = !SoundsManager::audioEnabled;
    }
    onOff(vibrationValue, player_settings::vibration(prefs));
    onOff(reducedMotionValue, player_settings::reducedMotion(prefs));
    if (TextLabel* t = languageValue.get()) {
        std::string saved = player_settings::language(prefs);
        // Uses the same test as OnLanguageButtonClick, so an unknown saved name reads as the
        // device's choice in both.
        t->text = isKnownDeviceLanguage(saved)
                      ? std::string(nativeLanguageName(interfaceLanguageFor(saved)))
                      : say("settings.device");
    }
    if (TextLabel* t = nameValue.get()) t->text = name_;
}

}  // namespace tvk
