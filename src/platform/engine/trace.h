#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

namespace tvk {

// Receives what happens, one event at a time. The writer adds the frame number and the
// clocks; callers give the event name and its own fields. Emitting must never change
// what the game does; callers check that a trace is set before building fields.
class Trace {
  public:
    virtual ~Trace() = default;
    virtual void emit(std::string_view ev, nlohmann::json fields) = 0;
};

}  // namespace tvk
