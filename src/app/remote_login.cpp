// Login exchange of the remote server: the login page, the login check that
// sets the session cookie, and the way on to the console.
#include <nlohmann/json.hpp>

#include "app/remote_routes.h"

namespace app {

namespace {
// A login body is two short texts; anything far larger is not a login.
constexpr std::size_t kMaxLoginBody = 64 * 1024;
}  // namespace

Platform::RouteHandler loginPageHandler(std::string page) {
  return [page = std::move(page)](const httplib::Request&, httplib::Response& res, Platform::RequestBody&) {
    res.status = 200;
    res.set_content(page, "text/html; charset=utf-8");
  };
}

Platform::RouteHandler checkLoginHandler(App& app, std::shared_ptr<GuessBrake> brake) {
  return [&app, brake = std::move(brake)](const httplib::Request& req, httplib::Response& res,
                                          Platform::RequestBody& body) {
    if (req.method != "POST") {
      res.status = 405;
      return;
    }
    if (FromForeignOrigin(req)) return RefuseForeignOrigin(res);
    res.status = 401;
    auto text = body.ReadAll(kMaxLoginBody);
    if (!text) return;
    auto form = nlohmann::json::parse(*text, nullptr, false);
    if (form.is_discarded() || !(form.is_object() || form.is_null())) return;
    std::string user, passwd;
    for (const auto& [name, value] : form.items()) {
      if (!value.is_string()) return;
      if (name == "username") user = value.get<std::string>();
      if (name == "password") passwd = value.get<std::string>();
    }
    if (!brake->MayTry(req.remote_addr)) return;
    auto cookie = app.rs()->GetCookie(user, passwd);
    if (!cookie) {
      brake->Failed(req.remote_addr);
      return;
    }
    brake->Succeeded(req.remote_addr);
    // SameSite=Strict: pages of other sites cannot make a logged-in browser
    // post to the console's endpoints.
    res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + *cookie + "; HttpOnly; SameSite=Strict");
    res.set_redirect("/qov", 307);
  };
}

void qovHandler(const httplib::Request&, httplib::Response& res, Platform::RequestBody&) {
  res.set_redirect("/QOV/templates/static", 307);
}

}  // namespace app
