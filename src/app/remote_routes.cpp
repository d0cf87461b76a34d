#include "app/remote_routes.h"

namespace app {

void Answer(httplib::Response& res, std::string text) {
  res.status = 200;
  res.set_content(std::move(text), "text/plain; charset=utf-8");
}

std::shared_ptr<Platform::RouteTable> BuildRemoteRoutes(App& app, std::string login_page) {
  auto routes = std::make_shared<Platform::RouteTable>();
  auto brake = std::make_shared<GuessBrake>();
  routes->Handle("/", loginPageHandler(std::move(login_page)));
  routes->Handle("/checklogin", checkLoginHandler(app, brake));
  routes->Handle("/qov", checkCookieMiddleware(app, qovHandler));
  routes->Handle("/qovpost", checkCookieMiddleware(app, qovPostHandler(app)));
  routes->Handle("/ai", checkTokenMiddleware(app, brake, qovDevPostHandler(app)));
  routes->Handle("/QOV/", templateFileHandler, /*ranged=*/true);
  return routes;
}

}  // namespace app
