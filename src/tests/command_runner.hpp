#pragma once
// Calls commands of the lumaro executable the two ways a caller outside the process can: a
// headless host session (one process, JSON lines over standard input and output) and the one-shot
// `lumaro invoke` (one process per call). Both run against the same temporary XDG folders, so a
// scenario of calls gives the same answers whichever way it runs. Results keep their objects'
// key order, so that tests see the order the front end sees.
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/tests/temp_dir.hpp"
#include "ondrel_build_settings.hpp"
#include "platform/base64.hpp"
#include "src/tests/app_process.hpp"

namespace ondrel::app::testing {

struct CommandCall {
    CommandCall(std::string command, std::string args = "{}", std::optional<std::string> body = std::nullopt,
                std::vector<std::pair<std::string, std::string>> headers = {}, std::string window = "main")
        : command(std::move(command)), args(std::move(args)), body(std::move(body)), headers(std::move(headers)),
          window(std::move(window)) {}

    std::string command;
    std::string args;                  // JSON text
    std::optional<std::string> body;   // a raw body instead of JSON arguments
    std::vector<std::pair<std::string, std::string>> headers;
    std::string window;
};

struct CommandReply {
    bool ok = false;
    serde::Json value;  // the result (a byte answer as its base64 text in a session), or the error
                        // value (the message string); objects as written

    std::string text() const { return serde::to_json_text(value); }
    std::string error() const { return !ok && value.is_string() ? std::string(value.as_string()) : text(); }
};

// A temporary home for one application: XDG folders (and HOME) inside a fresh folder.
struct AppHome {
    AppHome() {
        env = {"XDG_DATA_HOME=" + (temp.path() / "data").string(), "XDG_STATE_HOME=" + (temp.path() / "state").string(),
               "HOME=" + (temp.path() / "home").string()};
    }
    const std::filesystem::path& root() const { return temp.path(); }
    std::filesystem::path data_dir() const { return temp.path() / "data" / build::kDataFolderName; }

    ondrel::testing::TempDir temp;
    std::vector<std::string> env;
};

inline serde::Json parse_as_written(std::string_view text) {
    auto value = serde::parse_json(text, {.keep_text_order = true});
    return value ? std::move(*value) : serde::Json("(não é JSON) " + std::string(text));
}

class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    virtual CommandReply call(const CommandCall& call) = 0;
    virtual std::string name() const = 0;
};

class SessionRunner final : public CommandRunner {
public:
    SessionRunner(const AppHome& home, std::vector<std::string> extra_args = {},
                  const std::filesystem::path& exe = lumaro_path())
        : app_(exe, extra_args, home.env) {
        ready_ = app_.out().next_of("ready").has_value();
    }
    ~SessionRunner() override {
        app_.close_stdin();
        app_.wait();
    }
    bool ready() const { return ready_; }
    std::string name() const override { return "sessão"; }

    CommandReply call(const CommandCall& c) override {
        const std::string id = std::to_string(++next_id_);
        std::string line = R"({"type":"invoke","id":)" + id + R"(,"command":)" + serde::to_json_text(serde::Json(c.command)) +
                           R"(,"window":)" + serde::to_json_text(serde::Json(c.window));
        if (c.body) {
            line += R"(,"body_b64":")" + platform::base64_encode(std::span<const unsigned char>(
                                             reinterpret_cast<const unsigned char*>(c.body->data()), c.body->size())) +
                    "\"";
        } else {
            line += R"(,"args":)" + c.args;
        }
        if (!c.headers.empty()) {
            serde::Json headers = serde::Json::object();
            for (const auto& [k, v] : c.headers) headers.set(k, v);
            line += R"(,"headers":)" + serde::to_json_text(headers);
        }
        line += "}";
        if (!app_.send(line)) return {false, serde::Json("(envio falhou)")};
        while (auto text = app_.out().next()) {
            const serde::Json reply = parse_as_written(*text);
            if (reply["type"].get_string() != "reply" || serde::to_json_text(reply["id"]) != id) continue;
            if (const serde::Json* ok = reply.find("ok")) return {true, *ok};
            // A byte answer arrives as base64 text, which the value keeps.
            if (const serde::Json* bytes = reply.find("ok_b64")) return {true, *bytes};
            return {false, reply["error"]};
        }
        return {false, serde::Json("(sem resposta)")};
    }

private:
    AppProcess app_;
    bool ready_ = false;
    int next_id_ = 0;
};

class InvokeRunner final : public CommandRunner {
public:
    InvokeRunner(const AppHome& home, std::vector<std::string> extra_args = {},
                 std::filesystem::path exe = lumaro_path())
        : home_(home), extra_args_(std::move(extra_args)), exe_(std::move(exe)) {}
    std::string name() const override { return "lumaro invoke"; }

    CommandReply call(const CommandCall& c) override {
        std::vector<std::string> args = {"invoke", c.command};
        if (c.body) {
            const std::filesystem::path body = home_.root() / "corpo.bin";
            std::ofstream(body, std::ios::binary) << *c.body;
            args.insert(args.end(), {"--body", body.string()});
        } else {
            args.push_back(c.args);
        }
        for (const auto& [k, v] : c.headers) args.insert(args.end(), {"--header", k + ":" + v});
        args.insert(args.end(), {"--window", c.window});
        args.insert(args.end(), extra_args_.begin(), extra_args_.end());
        AppProcess app(exe_, args, home_.env);
        std::string out;
        while (auto line = app.out().next()) out += *line + "\n";
        const int status = app.wait();
        std::string err = app.read_stderr();
        if (status != 0) {
            if (err.ends_with('\n')) err.pop_back();
            return {false, serde::Json(err)};
        }
        return {true, parse_as_written(out)};
    }

private:
    const AppHome& home_;
    std::vector<std::string> extra_args_;
    std::filesystem::path exe_;
};

}  // namespace ondrel::app::testing
