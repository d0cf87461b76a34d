// The remote server end to end over real HTTP on 127.0.0.1: route table and
// guards, login, cookie and token checks, static template files, the server
// life cycle through App's operations, and connection handling.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "app/operation_catalogue.h"
#include "editor/editor_web.h"
#include "lib/jwt_hmac.h"
#include "remote_test_support.h"

namespace {

using nlohmann::json;
using remote_test::RemoteServerTest;
using Clock = std::chrono::steady_clock;

// A raw client socket, for what httplib's client hides (stalling, reusing,
// another loopback address as the sender).
class RawConnection {
 public:
  explicit RawConnection(int port, const char* from = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in source{};
    source.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &source.sin_addr);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) == 0 &&
                 ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    // A 10 s receive time-out keeps a blocking read from hanging the test when the server never
    // answers or closes.
    timeval tv{10, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  }
  ~RawConnection() { ::close(fd_); }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  // Whether the server has closed the connection (answered or not).
  bool PeerClosed() {
    char buf[4096];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }
  void Send(const std::string& text) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE killing
    // the test process.
    ASSERT_EQ(::send(fd_, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
  }
  // Reads until the peer closes (or 10 s pass); returns what arrived.
  std::string ReadToClose() {
    std::string all;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd_, buf, sizeof buf, 0)) > 0) all.append(buf, n);
    return all;
  }
  // Reads one answer whose body has Content-Length bytes.
  std::string ReadAnswer() {
    std::string all;
    char buf[4096];
    for (;;) {
      auto head_end = all.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::smatch m;
        std::regex length("Content-Length: (\\d+)", std::regex::icase);
        std::size_t body = std::regex_search(all, m, length) ? std::stoul(m[1]) : 0;
        if (all.size() >= head_end + 4 + body) return all;
      }
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) return all;
      all.append(buf, n);
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

// One request of the route table and what its answer must show.
struct RouteCase {
  const char* method;
  std::string path;
  bool with_cookie;
  int status;
  std::string location;  // expected Location, or "" for none
  std::string body_has;  // a piece of the expected body
  bool cors;             // the guard's three headers are expected
};

// Covered here: unknown paths (including "/QOV" in capitals) get the login page; the guarded
// routes /qov, /qovpost and /ai get CORS headers and cookie or token checks; static folders and
// files are redirected to their canonical form; and paths are normalized before lookup.
TEST_F(RemoteServerTest, RouteTableWithGuards) {
  std::string cookie = LoginCookie();
  ASSERT_FALSE(cookie.empty());
  const std::string login = "<button type=\"submit\">LOGIN</button>";
  RouteCase cases[] = {
      {"GET", "/", false, 200, "", login, false},
      {"GET", "/abc", false, 200, "", login, false},
      {"GET", "/qov/x", false, 200, "", login, false},
      {"POST", "/abc", false, 200, "", login, false},
      {"GET", "/QOV", false, 200, "", login, false},
      {"GET", "/qov", false, 307, "/", "", true},
      {"POST", "/qov", false, 307, "/", "", true},
      {"OPTIONS", "/qovpost", false, 307, "/", "", true},
      {"GET", "/qov", true, 307, "/QOV/templates/static", "", true},
      {"GET", "/qovpost", true, 405, "", "", true},
      {"GET", "/qovpost", false, 307, "/", "", true},
      {"GET", "/ai", false, 200, "", "请配置token属性", true},
      {"GET", "/QOV/templates/static", false, 301, "/QOV/templates/static/", "", false},
      {"GET", "/QOV/templates/static/index.html", false, 301, "/QOV/templates/static/", "", false},
      {"GET", "/QOV/templates/static/", false, 200, "", "/QOV/templates/static/assets/index-", false},
      {"GET", "/QOV/templates/static/qovlogin.html", false, 200, "", login, false},
      {"GET", "/QOV/templates/static/license.txt/", false, 301, "/QOV/templates/static/license.txt", "", false},
      {"GET", "/QOV/templates/static/nothing.js", false, 404, "", "", false},
      {"GET", "/QOV/templates", false, 301, "/QOV/templates/", "", false},
      {"GET", "/QOV/templates/", false, 200, "", "<a href=\"static/\">static/</a>", false},
      {"GET", "/QOV/", false, 200, "", "<a href=\"templates/\">templates/</a>", false},
      {"GET", "/QOV/index.html", false, 301, "/QOV/", "", false},
      // Carried files outside the templates (the designer's own) are not served here.
      {"GET", "/QOV/" + std::string(Platform::ListCarriedFiles("").front()), false, 404, "", "", false},
      {"GET", "/QOV/templates/static/../../../etc/passwd", false, 301, "/etc/passwd", "", false},
      {"GET", "/QOV/templates/static/%2e%2e/%2e%2e/%2E%2E/etc/passwd", false, 301, "/etc/passwd", "", false},
      {"GET", "/QOV/..%2f..%2fsrc/main.cpp", false, 301, "/src/main.cpp", "", false},
      {"GET", "//qov", false, 301, "/qov", "", false},
      {"GET", "/./ai?x=1", false, 301, "/ai?x=1", "", false},
      {"GET", "/a%0d%0aSet-Cookie:%20x/..", false, 301, "/", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + (c.with_cookie ? " with cookie" : ""));
    // A hand-built request sends the method and the raw path exactly as written, which the
    // Get/Post helpers would not do for OPTIONS or for unnormalized paths.
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    if (c.with_cookie) req.set_header("Cookie", "QOV=" + cookie);
    auto client = Client();
    auto res = client.send(req);
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status);
    EXPECT_EQ(res->get_header_value("Location"), c.location);
    if (!c.body_has.empty()) {
      EXPECT_NE(res->body.find(c.body_has), std::string::npos) << res->body.substr(0, 200);
    }
    // The three CORS headers appear exactly on answers from the guarded routes.
    EXPECT_EQ(res->has_header("Access-Control-Allow-Origin"), c.cors);
    if (c.cors) {
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Methods"), "GET, POST, OPTIONS");
      EXPECT_EQ(res->get_header_value("Access-Control-Allow-Headers"), "Content-Type");
    }
  }
}

TEST_F(RemoteServerTest, TemplateFilesCarryTypesAndRanges) {
  auto client = Client();
  auto license = Platform::FindCarriedFile("templates/static/license.txt");
  ASSERT_TRUE(license);
  auto whole = client.Get("/QOV/templates/static/license.txt");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(whole->body, *license);

  // A Range is inclusive: bytes 0-4 give 206 with five bytes.
  auto part = client.Get("/QOV/templates/static/license.txt", {{"Range", "bytes=0-4"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body, license->substr(0, 5));

  // Other answers are not cut by a Range header.
  auto page = client.Get("/", {{"Range", "bytes=0-4"}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, *Platform::FindCarriedFile(app::kLoginTemplate));
  EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
}

// Login takes a JSON object with username exactly "qov" and a string password; extra members are
// ignored. Every refusal is 401 with no body and no cookie.
TEST_F(RemoteServerTest, LoginExchange) {
  std::string pw = app_.RequestGetRemotePasswd().value();
  struct Case {
    const char* what;
    std::string body;
    int status;
  } cases[] = {
      {"right", json{{"username", "qov"}, {"password", pw}}.dump(), 307},
      {"extra members", json{{"username", "qov"}, {"password", pw}, {"x", "y"}}.dump(), 307},
      {"user in upper case", json{{"username", "QOV"}, {"password", pw}}.dump(), 401},
      {"wrong password", json{{"username", "qov"}, {"password", pw + "!"}}.dump(), 401},
      {"number as password", R"({"username":"qov","password":123})", 401},
      {"no password", json{{"username", "qov"}}.dump(), 401},
      {"not JSON", "username=qov&password=" + pw, 401},
      {"a list", json::array({"qov", pw}).dump(), 401},
  };
  for (const auto& c : cases) {
    auto res = Client().Post("/checklogin", c.body, "application/json");
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what;
    if (c.status == 307) {
      EXPECT_EQ(res->get_header_value("Location"), "/qov") << c.what;
      std::string set_cookie = res->get_header_value("Set-Cookie");
      // The cookie is HttpOnly and carries no lifetime or scope attributes.
      EXPECT_TRUE(set_cookie.starts_with("QOV=")) << set_cookie;
      EXPECT_NE(set_cookie.find("; HttpOnly"), std::string::npos) << set_cookie;
      for (const char* absent : {"Expires", "Max-Age", "Path", "Domain", "Secure"})
        EXPECT_EQ(set_cookie.find(absent), std::string::npos) << set_cookie;
    } else {
      EXPECT_TRUE(res->body.empty()) << c.what;
      EXPECT_FALSE(res->has_header("Set-Cookie")) << c.what;
    }
  }
  // The same fields sent as multipart are refused, since only a JSON body is read.
  auto multipart = Client().Post(
      "/checklogin", httplib::MultipartFormDataItems{{"username", "qov", "", ""}, {"password", pw, "", ""}});
  ASSERT_TRUE(multipart);
  EXPECT_EQ(multipart->status, 401);

  auto get = Client().Get("/checklogin");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 405);
  EXPECT_TRUE(get->body.empty());

  // The browser repeats the POST at "/qov" with the cookie and is sent on.
  auto repeated = Client().Post("/qov", {{"Cookie", "QOV=" + LoginCookie()}}, "{}", "application/json");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->status, 307);
  EXPECT_EQ(repeated->get_header_value("Location"), "/QOV/templates/static");
}

TEST_F(RemoteServerTest, CookieAndTokenFollowRenewals) {
  auto status_with_cookie = [&](const std::string& cookie) {
    // The QOV cookie is found by name among other cookies. The lambda returns the Location: the
    // static pages when the cookie is accepted, "/" when it is refused.
    auto res = Client().Get("/qov", {{"Cookie", "other=1; QOV=" + cookie}});
    return res ? res->get_header_value("Location") : std::string("no answer");
  };
  std::string before = LoginCookie();
  EXPECT_EQ(status_with_cookie(before), "/QOV/templates/static");
  // Takes the payload segment between the first and last dots: for "h.p.s", find gives 1 and rfind
  // 3, so substr(2, 1) is "p".
  std::string claims = before.substr(before.find('.') + 1, before.rfind('.') - before.find('.') - 1);
  // An unsigned token with alg "none" and the same claims is refused, as is one signed with
  // another 32-byte key.
  EXPECT_EQ(status_with_cookie(Lib::Base64UrlEncode(R"({"alg":"none","typ":"JWT"})") + "." + claims + "."), "/");
  json claims_json = json::parse(*Lib::Base64UrlDecode(claims));
  EXPECT_EQ(status_with_cookie(*Lib::JwtSignHmac(claims_json, std::string(32, 'x'))), "/") << "another key";
  EXPECT_EQ(status_with_cookie(""), "/") << "empty cookie";

  // After the password is reset, a cookie issued before it is refused, while a fresh login works
  // again.
  ASSERT_TRUE(app_.ReqestResetRemoteSessionPasswd());
  EXPECT_EQ(status_with_cookie(before), "/") << "a cookie from before the renewal";
  EXPECT_EQ(status_with_cookie(LoginCookie()), "/QOV/templates/static");

  auto ai = [&](const httplib::Headers& headers) {
    auto res = Client().Post("/ai", headers, "", "application/x-www-form-urlencoded");
    return res ? res->body : std::string("no answer");
  };
  std::string token = app_.RequestGetRemoteToken().value();
  // The token header is found whatever its case. An empty or absent token gets the
  // token-configuration answer, and a wrong one the check-failure answer.
  EXPECT_EQ(ai({{"TOKEN", token}}), "请正确配置key字段") << "header names ignore case";
  EXPECT_EQ(ai({{"token", ""}}), "请配置token属性");
  EXPECT_EQ(ai({}), "请配置token属性");
  EXPECT_EQ(ai({{"token", token + "0"}}), "token检查失败");
  app_.ReqestResetRemoteSessionToken();
  EXPECT_EQ(ai({{"token", token}}), "token检查失败") << "the token from before the renewal";
  EXPECT_EQ(ai({{"token", app_.RequestGetRemoteToken().value()}}), "请正确配置key字段");
}

TEST_F(RemoteServerTest, GuessingIsBrakedPerAddress) {
  std::string token = app_.RequestGetRemoteToken().value();
  auto ai = [&](const std::string& with) {
    auto res = Client().Post("/ai", {{"token", with}}, "", "application/x-www-form-urlencoded");
    return res ? res->body : std::string("no answer");
  };
  // Six wrong tokens from one address put that address into a wait.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ai(token + "0"), "token检查失败");
  // This address must now wait: even the right credentials are not checked.
  EXPECT_EQ(ai(token), "token检查失败");
  // During the wait, login from the same address is refused too, even with the right password.
  nlohmann::json login = {{"username", "qov"}, {"password", app_.RequestGetRemotePasswd().value()}};
  auto logged_in = Client().Post("/checklogin", login.dump(), "application/json");
  ASSERT_TRUE(logged_in);
  EXPECT_EQ(logged_in->status, 401);
  // Another address is not slowed.
  RawConnection other(port_, "127.0.0.2");
  ASSERT_TRUE(other.connected());
  other.Send("POST /ai HTTP/1.1\r\nHost: x\r\ntoken: " + token + "\r\nContent-Length: 0\r\n\r\n");
  EXPECT_NE(other.ReadAnswer().find("请正确配置key字段"), std::string::npos);
}

TEST_F(RemoteServerTest, PostsFromPagesOfOtherSitesAreRefused) {
  const std::string here = "http://127.0.0.1:" + std::to_string(port_);
  const std::string cookie = "QOV=" + LoginCookie();
  const std::string token = app_.RequestGetRemoteToken().value();
  nlohmann::json login = {{"username", "qov"}, {"password", app_.RequestGetRemotePasswd().value()}};
  struct Case {
    const char* method;
    const char* path;
    std::string origin;  // "" sends none
    int status;
  } cases[] = {
      {"POST", "/ai", "http://elsewhere.example", 403},
      {"POST", "/ai", "null", 403},
      {"POST", "/ai", "https://127.0.0.1:" + std::to_string(port_), 403},
      {"POST", "/qovpost", "http://elsewhere.example", 403},
      {"POST", "/checklogin", "http://elsewhere.example", 403},
      {"POST", "/ai", here, 200},
      {"POST", "/ai", "", 200},
      {"POST", "/qovpost", here, 200},
      {"POST", "/checklogin", here, 307},
      {"GET", "/qov", "http://elsewhere.example", 307},  // reads change nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.path + " from " + c.origin);
    httplib::Headers headers = {{"Cookie", cookie}, {"token", token}};
    if (!c.origin.empty()) headers.emplace("Origin", c.origin);
    auto res = std::string(c.method) == "GET" ? Client().Get(c.path, headers)
                                              : Client().Post(c.path, headers, login.dump(), "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, c.status);
    if (c.status == 403) {
      EXPECT_EQ(res->body, "不接受来自其他网站的请求");
      // The guards' headers come first, whatever follows.
      if (std::string(c.path) != "/checklogin") {
        EXPECT_EQ(res->get_header_value("Access-Control-Allow-Origin"), "*");
      }
    }
  }
}

// --- life cycle through App's operations ---------------------------------------

class RemoteLifecycleTest : public RemoteServerTest {
 protected:
  // Stops whatever server the test started, so the next test does not find it running.
  void TearDown() override { (void)app_.StopRemoteWeb(); }
  // On success the answer is a fixed prefix followed by the port; on failure the error text is
  // reported and -1 returned.
  static int PortOf(const Lib::Result<std::string>& started) {
    const bool ok = started && started->starts_with("启动成功:");
    EXPECT_TRUE(ok) << (started ? *started : started.error().text);
    return ok ? std::stoi(started->substr(std::string("启动成功:").size())) : -1;
  }
};

TEST_F(RemoteLifecycleTest, StartStopAndStatus) {
  EXPECT_EQ(app_.StopRemoteWeb().value(), "停止成功") << "before any start";
  // -1 means no server is running.
  EXPECT_EQ(app_.StatusRemoteWeb(), -1);

  bool first_free = bool(Platform::TryListen("127.0.0.1", app::kFirstServerPort));
  int port = PortOf(app_.StartRemoteWeb("127.0.0.1"));
  // The first port is expected only if it was free before the start.
  if (first_free) {
    EXPECT_EQ(port, app::kFirstServerPort);
  }
  EXPECT_EQ(app_.StatusRemoteWeb(), port);
  httplib::Client client("127.0.0.1", port);
  auto page = client.Get("/abc");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);

  EXPECT_EQ(app_.StopRemoteWeb().value(), "停止成功");
  EXPECT_EQ(app_.StatusRemoteWeb(), -1);
  // Once stopped, the port no longer accepts connections.
  EXPECT_FALSE(httplib::Client("127.0.0.1", port).Get("/"));
  EXPECT_EQ(app_.StopRemoteWeb().value(), "停止成功") << "stopping twice";

  // A new start probes from the first port again.
  EXPECT_EQ(PortOf(app_.StartRemoteWeb("127.0.0.1")), port);
}

TEST_F(RemoteLifecycleTest, ServerOptionsApplyToTheNextStart) {
  Platform::HttpServerOptions options;
  options.max_body_bytes = 100;
  app_.SetRemoteServerOptions(options);
  int port = PortOf(app_.StartRemoteWeb("127.0.0.1"));
  // 200 bytes exceeds the 100-byte bound set before this start, so the server answers 413 with the
  // bound's text.
  auto res = httplib::Client("127.0.0.1", port).Post("/checklogin", std::string(200, '{'), "application/json");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_EQ(res->body, Platform::BodyTooLargeText(100));
}

TEST_F(RemoteLifecycleTest, ProbesPastATakenPort) {
  // Hold 50520 (unless another program already does).
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;  // as the server does, so an earlier test's TIME_WAIT does not stop us
  ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(app::kFirstServerPort);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool held = ::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(holder, 1) == 0;
  // If the bind failed, the port must already be in use by something else; either way the first
  // port is taken.
  ASSERT_TRUE(held || !Platform::TryListen("127.0.0.1", app::kFirstServerPort));

  testing::internal::CaptureStdout();
  auto started = app_.StartRemoteWeb("127.0.0.1");
  std::string out = testing::internal::GetCapturedStdout();
  ::close(holder);
  int port = PortOf(started);
  EXPECT_GT(port, app::kFirstServerPort);
  // The probe prints one line per taken port and ends with the port it chose.
  EXPECT_TRUE(out.starts_with("Port 50520 is already in use\n")) << out;
  EXPECT_TRUE(out.ends_with("Port " + std::to_string(port) + " is available\n")) << out;
  EXPECT_EQ(app_.StatusRemoteWeb(), port);
}

TEST_F(RemoteLifecycleTest, HostOfAnotherMachineFails) {
  testing::internal::CaptureStdout();
  auto started = app_.StartRemoteWeb("192.0.2.1");  // documentation range: never ours
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_FALSE(started);
  // No port binds on an address that is not local: every port tried is reported as in use, and the
  // error names the address with 50620, after 50619.
  EXPECT_NE(started.error().text.find("192.0.2.1:50620"), std::string::npos) << started.error().text;
  EXPECT_NE(out.find("Port 50619 is already in use\n"), std::string::npos);
  EXPECT_EQ(app_.StatusRemoteWeb(), -1);
}

TEST_F(RemoteLifecycleTest, StopCutsOpenConnectionsAtOnce) {
  int port = PortOf(app_.StartRemoteWeb("127.0.0.1"));
  RawConnection idle(port);
  ASSERT_TRUE(idle.connected());
  idle.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  // The connection stays open after this answer because it is keep-alive.
  EXPECT_NE(idle.ReadAnswer().find("200 OK"), std::string::npos);

  auto start = Clock::now();
  EXPECT_EQ(app_.StopRemoteWeb().value(), "停止成功");
  // Stop must close the idle keep-alive connection at once: no bytes, and well under its
  // keep-alive time-out.
  EXPECT_EQ(idle.ReadToClose(), "");
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << "the keep-alive connection waited for its time-out";
}

TEST_F(RemoteLifecycleTest, BoundOperationsThroughTheCatalogue) {
  const auto& catalogue = app::OperationCatalogue::Instance();
  // Operations are called by name with a JSON array of arguments; a number where StartRemoteWeb
  // expects a host string makes the call fail.
  EXPECT_EQ(*catalogue.Call(app_, "StatusRemoteWeb", json::array()), -1);
  EXPECT_FALSE(catalogue.Call(app_, "StartRemoteWeb", json::array({5})));
  auto info = catalogue.Call(app_, "ReqestResetRemoteSession", json::array());
  ASSERT_TRUE(info);
  // The reset returns the new password and token, which the getters then report.
  EXPECT_EQ((*info)["Passwd"], app_.RequestGetRemotePasswd().value());
  EXPECT_EQ((*info)["Token"], app_.RequestGetRemoteToken().value());
  EXPECT_EQ(*catalogue.Call(app_, "RequestGetRemoteToken", json::array()), app_.RequestGetRemoteToken().value());
  auto addresses = catalogue.Call(app_, "RequestIPAddress", json::array());
  ASSERT_TRUE(addresses);
  ASSERT_FALSE(addresses->empty());
  // Loopback comes first; every other entry is a dotted IPv4 address outside 127.
  EXPECT_EQ((*addresses)[0], "127.0.0.1");
  for (std::size_t i = 1; i < addresses->size(); ++i) {
    std::string a = (*addresses)[i];
    EXPECT_TRUE(std::regex_match(a, std::regex(R"(\d+\.\d+\.\d+\.\d+)"))) << a;
    EXPECT_FALSE(a.starts_with("127.")) << a;
  }
}

// --- connection handling --------------------------------------------------------

class RemoteConnectionTest : public RemoteServerTest {
 protected:
  // Small bounds so time-outs and limits show within a second or two: four workers, a 300 ms read
  // time-out, a 1 s head deadline, a 4096-byte body bound, and a body that must keep 1024 B/s
  // after a 1 s grace.
  Platform::HttpServerOptions Options() override {
    Platform::HttpServerOptions o;
    o.max_workers = 4;
    o.read_timeout = std::chrono::milliseconds(300);
    o.keep_alive_timeout = std::chrono::seconds(5);
    o.max_body_bytes = 4096;
    o.head_timeout = std::chrono::seconds(1);
    o.body_grace = std::chrono::seconds(1);
    o.body_min_bytes_per_second = 1024;
    return o;
  }
};

TEST_F(RemoteConnectionTest, SilentPeerTimesOut) {
  RawConnection slow(port_);
  // The head stops halfway. The 300 ms read time-out must close the connection without an answer,
  // long before 2 s.
  slow.Send("GET / HTTP/1.1\r\nHost");
  auto start = Clock::now();
  std::string answer = slow.ReadToClose();
  EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)) << "the connection outlived its read time-out";
}

// A peer that keeps every read within the read time-out still cannot make
// its request last: the head and the body each have a deadline.
TEST_F(RemoteConnectionTest, DribblingPeersAreCutAtTheRequestsDeadline) {
  const std::string token = app_.RequestGetRemoteToken().value();
  struct Case {
    const char* name;
    std::string sent_at_once;
    std::string dribbled;
  } cases[] = {
      {"head", "GET / HTTP/1.1\r\n", std::string(40, 'x')},
      {"body",
       "POST /ai HTTP/1.1\r\nHost: x\r\ntoken: " + token +
           "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 2000\r\n\r\nkey=",
       std::string(40, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RawConnection slow(port_);
    slow.Send(c.sent_at_once);
    auto start = Clock::now();
    bool cut = false;
    // One byte every 150 ms stays inside the 300 ms read time-out, so only the head deadline (1 s)
    // or the body rate rule can end the request. All 40 bytes would take 6 s; the cut must come
    // within 3 s. A failed send or a closed peer both count as cut.
    for (char byte : c.dribbled) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (::send(slow.fd(), &byte, 1, MSG_NOSIGNAL) != 1 || slow.PeerClosed()) {
        cut = true;
        break;
      }
    }
    EXPECT_TRUE(cut) << "the peer was served for " << std::chrono::duration<double>(Clock::now() - start).count()
                     << " s";
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
  }
}

TEST_F(RemoteConnectionTest, IdleKeepAliveConnectionsYieldToWaitingOnes) {
  std::vector<std::unique_ptr<RawConnection>> idle;
  // Each connection stays open for the 5 s keep-alive after its answer, which holds more
  // connections than there are workers.
  for (int i = 0; i < 8; ++i) {  // twice the workers, each left open after one answer
    idle.push_back(std::make_unique<RawConnection>(port_));
    idle.back()->Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  for (auto& c : idle) EXPECT_NE(c->ReadAnswer().find("200 OK"), std::string::npos);
  auto start = Clock::now();
  auto res = Client().Get("/abc");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // The new request must be answered at once instead of waiting for an idle connection to time
  // out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
}

TEST_F(RemoteConnectionTest, BodyOverTheBoundIsRefused) {
  std::string token = app_.RequestGetRemoteToken().value();
  // "key=" plus 5000 bytes exceeds the 4096-byte bound, so the body is refused with 413 before the
  // handler runs.
  auto res =
      Client().Post("/ai", {{"token", token}}, "key=" + std::string(5000, 'k'), "application/x-www-form-urlencoded");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 413);
  EXPECT_EQ(res->body, Platform::BodyTooLargeText(4096));
  // Below the bound the same route answers normally.
  auto small = Client().Post("/ai", {{"token", token}}, "key=abc", "application/x-www-form-urlencoded");
  ASSERT_TRUE(small);
  EXPECT_EQ(small->body, "未知操作，程序未支持。");
}

TEST_F(RemoteConnectionTest, UnreadBodyDoesNotBecomeTheNextRequest) {
  // A refused POST leaves its body unread; the connection must not parse it.
  RawConnection c(port_);
  std::string smuggled = "GET /QOV/templates/static/license.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  // Without a cookie the guard answers 307 and leaves the body unread; the body is itself a
  // complete GET request.
  c.Send("POST /qovpost HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(smuggled.size()) + "\r\n\r\n" +
         smuggled);
  std::string answer = c.ReadToClose();
  // The connection must be closed after the 307, so the embedded GET never gets a 200.
  EXPECT_NE(answer.find("307"), std::string::npos);
  EXPECT_EQ(answer.find("200 OK"), std::string::npos) << answer;
}

// Slow peers from one address, in the numbers of an attack: partial heads
// and dribbled bodies, a byte a second. The server keeps answering others
// at once, and closes what that address opens past its share.
TEST_F(RemoteServerTest, SlowPeersDoNotStallOthers) {
  const std::string token = app_.RequestGetRemoteToken().value();
  const Platform::HttpServerOptions defaults;
  std::vector<std::unique_ptr<RawConnection>> slow;
  for (int i = 0; i < 200; ++i) {
    slow.push_back(std::make_unique<RawConnection>(port_, "127.0.0.2"));
    ASSERT_TRUE(slow.back()->connected());
    // Every tenth sends a whole head, then a body that hardly comes. Those
    // past the address's share may be closed already: no check of the send.
    std::string start = i % 10 == 0 ? "POST /ai HTTP/1.1\r\nHost: x\r\ntoken: " + token +
                                          "\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                                          "Content-Length: 100\r\n\r\nk"
                                    : std::string("POST /ai HTTP/1.1\r\nHo");
    ::send(slow.back()->fd(), start.data(), start.size(), MSG_NOSIGNAL);
  }
  for (int round = 0; round < 3; ++round) {
    for (auto& peer : slow) ::send(peer->fd(), "x", 1, MSG_NOSIGNAL);
    for (const char* path : {"/abc", "/ai"}) {
      auto start = Clock::now();
      auto res = std::string(path) == "/ai"
                     ? Client().Post(path, {{"token", token}}, "key=abc", "application/x-www-form-urlencoded")
                     : Client().Get(path);
      ASSERT_TRUE(res) << path;
      EXPECT_EQ(res->status, 200) << path;
      EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << path << " in round " << round;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  std::size_t closed = 0;
  for (auto& peer : slow) closed += peer->PeerClosed();
  // Exactly the connections past the address's share, as given by the default options, are closed;
  // those within it are still open after all three rounds.
  EXPECT_EQ(closed, slow.size() - defaults.max_connections_per_address);
}

TEST(EditorWeb, CreatesItsFolderAndServesOnTheFirstFreePort) {
  auto base = std::filesystem::temp_directory_path() / ("dalvero-web-" + std::to_string(::getpid()));
  auto routes = std::make_shared<Platform::RouteTable>();
  routes->Handle("/", [](const httplib::Request&, httplib::Response& res, Platform::RequestBody&) {
    res.set_content("hi", "text/plain");
  });
  // Find two free neighbouring ports and hold the first.
  int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int first = 0;
  // Looks for a port p whose neighbour p + 1 can be listened on while p itself is held here, so
  // EditorWeb has to move past a taken port.
  for (int p = 41000; p < 41100 && first == 0; ++p) {
    addr.sin_port = htons(static_cast<uint16_t>(p));
    if (Platform::TryListen("127.0.0.1", p + 1) &&
        ::bind(holder, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(holder, 1) == 0)
      first = p;
  }
  ASSERT_NE(first, 0);

  // Nested folders a/b do not exist yet, so Init has to create both.
  Editor::EditorWeb web{(base / "a" / "b").string(), first, "127.0.0.1", "t"};
  std::string answer;
  std::thread asker;
  // The callback runs once the server is listening. Its thread fetches "/" and then closes the
  // server, which lets Init return; the thread is joined before answer is read.
  auto served = web.Init(routes, [&](Platform::HttpServer& server) {
    asker = std::thread([&answer, &server, port = first + 1] {
      auto res = httplib::Client("127.0.0.1", port).Get("/");
      answer = res ? res->body : "";
      server.Close();
    });
  });
  asker.join();
  ::close(holder);
  EXPECT_TRUE(served) << served.error().text;
  EXPECT_EQ(answer, "hi");
  EXPECT_EQ(web.GetPort(), first + 1);
  EXPECT_TRUE(std::filesystem::is_directory(base / "a" / "b"));
  // ::umask(022) returns the mask in force when the folders were made, so the expected permissions
  // are 0755 minus that mask.
  EXPECT_EQ(std::filesystem::status(base / "a").permissions() & std::filesystem::perms::all,
            std::filesystem::perms(0755) & ~std::filesystem::perms(::umask(022)));
  std::filesystem::remove_all(base);
}

}  // namespace
