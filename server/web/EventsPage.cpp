/*
 * Builds a public HTML page for one event: its details, then its leaderboard. Render parses the id
 * text, loads the event, appends escaped fragments to a string and has Document wrap them in the
 * page shell. Text that comes from storage must be escaped before it joins the content, since
 * Document inserts that as it stands.
 */
#include "server/web/EventsPage.h"

#include <charconv>
#include <ctime>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "server/tasks/Clock.h"
#include "server/tasks/EventService.h"
#include "server/tasks/RecordService.h"
#include "server/web/Html.h"

namespace Korvane::Cryptsum::Server {

namespace {

// Passed to fmt as an argument, never as the format string, so its braces need no doubling. The
// Running, Completed and Scheduled selectors must match the status text exactly, because Render
// uses that text as the class name.
constexpr const char* kStyle = R"css(
body{margin:0;background:#f4f5f7;color:#1d2330;font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:720px;margin:0 auto;padding:24px 16px}
.card{background:#fff;border-radius:12px;box-shadow:0 1px 3px rgba(0,0,0,.12);padding:20px 24px;margin-bottom:20px}
h1{font-size:1.7em;margin:0 0 8px}
h2{font-size:1.2em;margin:0 0 12px}
.desc{white-space:pre-wrap;margin:8px 0 16px}
dl{display:grid;grid-template-columns:max-content 1fr;gap:4px 16px;margin:0}
dt{color:#5b6475}
dd{margin:0}
.status{display:inline-block;padding:2px 10px;border-radius:999px;font-weight:600;font-size:.9em}
.Running{background:#dcf5e3;color:#136c2e}
.Completed{background:#e6e8ec;color:#444c5a}
.Scheduled{background:#fdf1d6;color:#7a5300}
table{width:100%;border-collapse:collapse}
th,td{text-align:left;padding:8px 6px;border-bottom:1px solid #eceef2}
th{color:#5b6475;font-weight:600;font-size:.9em}
td.num,th.num{text-align:right;font-variant-numeric:tabular-nums}
tr:nth-child(-n+3) td:first-child{font-weight:700}
.empty{color:#5b6475}
)css";

// Takes seconds since the Unix epoch and ignores the server's time zone: 0 gives "1970-01-01 00:00
// UTC".
std::string FormatTime(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    return fmt::format("{:%Y-%m-%d %H:%M} UTC", fmt::gmtime(t));
}

// Escapes the title but not the content, which is already markup.
std::string Document(const std::string& title, const std::string& content) {
    return fmt::format(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>{}</title><style>{}</style></head>\n<body><main>\n{}</main></body></html>\n",
        HtmlEscape(title), kStyle, content);
}

// Serves both a malformed id and an unknown one, so the two look the same to the visitor.
EventsPage::Page NotFound() {
    return {404, Document("Event not found",
                          "<div class=\"card\"><h1>Event not found</h1>"
                          "<p class=\"empty\">There is no event with this id.</p></div>\n")};
}

}  // namespace

// Keeps references, so the services and the clock must outlive the page.
EventsPage::EventsPage(EventService& events, RecordService& records, const Clock& clock,
                       int boardRows)
    : events_(events), records_(records), clock_(clock), boardRows_(boardRows) {}

EventsPage::Page EventsPage::Render(const std::string& eventIdText) {
    std::int64_t id = 0;
    auto [end, ec] =
        std::from_chars(eventIdText.data(), eventIdText.data() + eventIdText.size(), id);
    // The whole text must be one positive number. "12abc" stops before its end, "-5" parses but is
    // not above 0, and a value too large for 64 bits sets ec.
    if (eventIdText.empty() || ec != std::errc() ||
        end != eventIdText.data() + eventIdText.size() || id <= 0) {
        return NotFound();
    }
    std::optional<EventRow> event = events_.Find(id);
    if (!event) return NotFound();

    const std::string status = EventService::RunStatus(*event, clock_.NowSeconds());
    std::string html = "<div class=\"card\">";
    html += fmt::format("<h1>{}</h1>", HtmlEscape(event->name));
    // The status is used twice, as the CSS class and as the visible label.
    html += fmt::format("<span class=\"status {0}\">{0}</span>", HtmlEscape(status));
    if (!event->description.empty())
        html += fmt::format("<p class=\"desc\">{}</p>", HtmlEscape(event->description));
    html += "<dl>";
    html += fmt::format("<dt>Starts</dt><dd>{}</dd>", FormatTime(event->timeStart));
    // An end time of 0 or less means the event has no end.
    html += fmt::format("<dt>Ends</dt><dd>{}</dd>",
                        event->timeEnd > 0 ? FormatTime(event->timeEnd) : "Ongoing");
    html += "</dl></div>\n";

    html += "<div class=\"card\"><h2>Leaderboard</h2>";
    // Built from the parsed number, not the text, so "042" reads the same board as "42", namely
    // "Event_42".
    std::vector<RecordRow> rows = records_.TopOfBoard("Event_" + std::to_string(id), boardRows_);
    if (rows.empty()) {
        html += "<p class=\"empty\">No scores yet.</p>";
    } else {
        html +=
            "<table><thead><tr><th class=\"num\">#</th><th>Player</th>"
            "<th class=\"num\">Score</th><th>Last improved</th></tr></thead><tbody>";
        // Rank is the position in the returned order, so two players tied on 500 at the top show
        // as 1 and 2.
        int rank = 0;
        for (const RecordRow& row : rows) {
            html += fmt::format(
                "<tr><td class=\"num\">{}</td><td>{}</td><td class=\"num\">{}</td>"
                "<td>{}</td></tr>",
                ++rank, HtmlEscape(row.username), row.value, FormatTime(row.timeUpdated));
        }
        html += "</tbody></table>";
    }
    html += "</div>\n";
    // The name goes in raw because Document escapes it; escaping it here too would turn "&" into a
    // visible "&amp;" in the title.
    return {200, Document(event->name, html)};
}

}  // namespace Korvane::Cryptsum::Server
