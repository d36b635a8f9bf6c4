// A short word for what the game waits for, for the pointer tests' tables.
#pragma once

#include "view/game_view.h"

inline const char* tag(view::Waiting waiting) {
    switch (waiting) {
    case view::Waiting::nothing: return "nothing";
    case view::Waiting::any_key: return "any";
    case view::Waiting::play: return "play";
    case view::Waiting::direction: return "dir";
    case view::Waiting::yes_or_no: return "yn";
    case view::Waiting::file_name: return "name";
    case view::Waiting::tone: return "tone";
    }
    return "?";
}
