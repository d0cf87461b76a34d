// The remote update server's routes and handlers. RegisterUI builds the
// table once; every server started later shares it. Handlers run on the
// server's connection threads, many at once: they read App only through its
// guarded accessors and reach the display store only under its lock.
#pragma once

#include <memory>
#include <string>

#include "app/app.h"
#include "app/guess_brake.h"
#include "platform/http_routes.h"

namespace app {

inline constexpr const char* kLoginTemplate = "templates/static/qovlogin.html";
inline constexpr const char* kSessionCookie = "QOV";

// The six routes: "/" (login page, and every path nothing else serves),
// "/checklogin", "/qov" and "/qovpost" behind the cookie check, "/ai"
// behind the token check, and "/QOV/" (carried template files).
std::shared_ptr<Platform::RouteTable> BuildRemoteRoutes(App& app, std::string login_page);

// --- request checks: both add the CORS headers first, whatever follows -----
void SetCorsHeaders(httplib::Response& res);
// Passes requests with a valid "QOV" cookie; redirects the rest to "/" (307).
Platform::RouteHandler checkCookieMiddleware(App& app, Platform::RouteHandler next);
// Passes requests whose "token" header is the current token. Wrong tokens
// count as failures of the client's address in `brake`.
Platform::RouteHandler checkTokenMiddleware(App& app, std::shared_ptr<GuessBrake> brake, Platform::RouteHandler next);
// Whether a request that may change state (any method but GET, HEAD and
// OPTIONS) carries an Origin header of another site than this server: a
// page elsewhere trying to use a visitor's browser. Such requests are
// answered by RefuseForeignOrigin.
bool FromForeignOrigin(const httplib::Request& req);
void RefuseForeignOrigin(httplib::Response& res);

// --- login exchange ----------------------------------------------------------
Platform::RouteHandler loginPageHandler(std::string page);
// Wrong user names or passwords count as failures in `brake`.
Platform::RouteHandler checkLoginHandler(App& app, std::shared_ptr<GuessBrake> brake);
// "/qov": on to the console.
void qovHandler(const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body);

// "/QOV/...": the carried files under "templates/static/", nothing else.
void templateFileHandler(const httplib::Request& req, httplib::Response& res, Platform::RequestBody& body);

// --- data endpoints ----------------------------------------------------------
Platform::RouteHandler qovPostHandler(App& app);
Platform::RouteHandler qovDevPostHandler(App& app);

// Plain-text answer with status 200, the form every handler answer takes.
void Answer(httplib::Response& res, std::string text);

}  // namespace app
