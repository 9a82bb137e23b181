#pragma once
// The HTTP(S) front of the demo server: the RIS REST interface below /api, the certificate-server and
// update-server paths, and the loopback-only admin endpoints.

#include <QByteArray>
#include <QString>
#include <memory>

class TDemoStore;
class TDemoPki;

struct TDemoServerConfig {
  QString Host = QStringLiteral("127.0.0.1");
  int Port = 0; // 0: any free port
  bool Tls = false;
  QString User = QStringLiteral("demo");
  QString Password = QStringLiteral("demo");
  QString UpdateVersion = QStringLiteral("1.0.1.0");
  bool Verbose = false;
  int LatencyMs = 0; // every answer waits this long (a distant server)
  // Contents and word lists answered from a table of paths made at start, before routing, scenarios, session
  // and latency (only the credentials are checked): the per-request work of a static file server. Later
  // changes of the data do not reach them (benchmarks only).
  bool StaticContents = false;
};

class TDemoServer {
public:
  // AStore and APki are not owned and must outlive the server. Errors: std::runtime_error when the
  // TLS context cannot be set up.
  TDemoServer(TDemoStore &AStore, TDemoPki &APki, const TDemoServerConfig &AConfig);
  ~TDemoServer();

  // Binds the listening socket; returns the port, or throws std::runtime_error.
  int Bind();
  // Serves until Stop() (blocking; call from one thread).
  void Run();
  // Thread-safe; makes Run() return.
  void Stop();
  // "http://host:port" or "https://host:port" once bound.
  QString BaseUrl() const;

  // Admin command shared by the HTTP endpoints and the control channel on stdin:
  // "state", "scenario list|add X|remove X|set A,B", "reset". Returns an HTTP status; AOut is the
  // JSON answer or the error text.
  int Admin(const QString &ACommand, const QString &AArgument, QByteArray &AOut);

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
