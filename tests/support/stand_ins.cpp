/*
 * Builds a sound system of silent clips for tests that check which sounds were played, and counts
 * its temporary sources by name.
 */
#include "support/stand_ins.h"

#include <memory>
#include <string>

#include "audio/sounds_manager.h"
#include "platform/audio/audio.h"

namespace tvk::testing {

SoundsManager* addSoundsManager(Engine& e, std::span<const char* const> clipNames, float length) {
    GameObject* root = e.createObject("Sounds");
    auto* manager = root->addComponent<SoundsManager>();
    manager->baseSource = e.createObject("BaseSource", root)->addComponent<AudioSource>();
    for (const char* name : clipNames) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        clip->length = length;
        manager->gameSounds.push_back(clip);
    }
    return manager;
}

int soundsPlaying(Harness& h, std::string_view clip) {
    // The permanent "BaseSource" is a child of "Sounds" too; comparing the whole name leaves it
    // out and keeps "smash" apart from a clip such as "smash2".
    std::string name = std::string(clip) + "_AudioSource";
    int n = 0;
    for (GameObject* c : h.find("Sounds")->children())
        n += c->name() == name;
    return n;
}

}  // namespace tvk::testing
