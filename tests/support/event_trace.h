#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/trace.h"

namespace tvk::testing {

// Keeps the trace events of one kind ("ad", "video", "service", ...), their fields in order.
class EventTrace : public Trace {
  public:
    explicit EventTrace(std::string kind) : kind_(std::move(kind)) {}
    void emit(std::string_view ev, nlohmann::json fields) override {
        if (ev == kind_) events.push_back(std::move(fields));
    }
    int count(const std::string& key, const std::string& value) const {
        int n = 0;
        for (auto& e : events)
            n += e.value(key, std::string()) == value ? 1 : 0;
        return n;
    }
    // The values of `key` in the events that have it.
    std::vector<std::string> values(const std::string& key) const {
        std::vector<std::string> out;
        for (auto& e : events) {
            if (e.contains(key)) out.push_back(e.value(key, std::string()));
        }
        return out;
    }
    std::vector<nlohmann::json> events;

  private:
    std::string kind_;
};

}  // namespace tvk::testing
