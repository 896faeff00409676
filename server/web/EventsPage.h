#pragma once

#include <string>

namespace Korvane::Cryptsum::Server {

class EventService;
class RecordService;
class Clock;

/// The public web page of one event: name, description, times, run status
/// and its board, as plain HTML with inline CSS and no scripts. Every stored
/// text is escaped.
class EventsPage {
  public:
    struct Page {
        int status = 200;
        std::string body;
    };

    EventsPage(EventService& events, RecordService& records, const Clock& clock, int boardRows);

    /// The page for the "EventId" parameter's text.
    Page Render(const std::string& eventIdText);

  private:
    EventService& events_;
    RecordService& records_;
    const Clock& clock_;
    int boardRows_;
};

}  // namespace Korvane::Cryptsum::Server
