// tavolind-demo-server: a local RIS server with deterministic sample data for the demo, tests and benchmarks.

#include "uDemoPki.h"
#include "uDemoScenario.h"
#include "uDemoServer.h"
#include "uDemoStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QTimeZone>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <string>
#include <thread>

namespace {

// Prints the message after the program name on stderr and exits with status 2, which sets argument
// errors apart from the status 1 used for setup failures.
[[noreturn]] void Usage(const QString &AMessage)
{
  std::fprintf(stderr, "tavolind-demo-server: %s\n", qPrintable(AMessage));
  std::exit(2);
}

bool IsLoopbackHost(const QString &AHost)
{
  // This is a plain text comparison, so any other address is treated as non-loopback.
  return AHost == "127.0.0.1" || AHost == "::1" || AHost == "localhost";
}

// Expects exactly four comma-separated numbers, for example "10,5,3,1048576". With any other count
// the Ok flags stay false and Usage exits. The byte limit is 256 MiB = 268435456.
TDemoScale ParseScale(const QString &AText)
{
  const QStringList Parts = AText.split(QLatin1Char(','));
  bool Ok[4] = {false, false, false, false};
  TDemoScale Scale;
  if (Parts.size() == 4) {
    Scale.Meetings = Parts[0].toInt(&Ok[0]);
    Scale.ItemsPerMeeting = Parts[1].toInt(&Ok[1]);
    Scale.DocsPerItem = Parts[2].toInt(&Ok[2]);
    Scale.DocBytes = Parts[3].toLongLong(&Ok[3]);
  }
  if (!(Ok[0] && Ok[1] && Ok[2] && Ok[3]) || Scale.Meetings < 1 || Scale.Meetings > 99999 ||
      Scale.ItemsPerMeeting < 0 || Scale.ItemsPerMeeting > 999 || Scale.DocsPerItem < 0 || Scale.DocsPerItem > 99 ||
      Scale.DocBytes < 0 || Scale.DocBytes > 256LL * 1024 * 1024)
    Usage(QStringLiteral("--scale expects MEETINGS,ITEMS,DOCS,BYTES (1-99999, 0-999, 0-99, 0-256 MiB)"));
  return Scale;
}

// Serialises PrintLine between the main thread and the control thread so that output lines never
// interleave.
std::mutex OutputLock;

void PrintLine(const QByteArray &ALine)
{
  std::lock_guard Guard(OutputLock);
  std::fwrite(ALine.constData(), 1, size_t(ALine.size()), stdout);
  std::fputc('\n', stdout);
  // Each line is flushed so that a parent reading through a pipe sees it at once rather than when
  // a buffer fills.
  std::fflush(stdout);
}

// Control channel for a parent process: one command per line, one answer line "@ok JSON" or
// "@error TEXT". End of input stops the server, so it never outlives its parent.
void ControlLoop(TDemoServer &AServer)
{
  std::string Line;
  while (std::getline(std::cin, Line)) {
    const QString Command = QString::fromStdString(Line).trimmed();
    if (Command.isEmpty())
      continue;
    QByteArray Out;
    // The first word is the admin command and the rest is its argument: "abc def ghi" gives "abc"
    // and "def ghi"; a single word gives an empty argument.
    const int Status =
        AServer.Admin(Command.section(QLatin1Char(' '), 0, 0), Command.section(QLatin1Char(' '), 1), Out);
    // Status 200 becomes "@ok" and anything else becomes "@error". Newlines in the answer become
    // spaces so each answer stays one line.
    PrintLine((Status == 200 ? "@ok " : "@error ") + Out.replace('\n', ' '));
  }
  AServer.Stop();
}

} // namespace

int main(int argc, char *argv[])
{
  // SIGINT/SIGTERM are taken by a waiting thread that stops the server cleanly.
  sigset_t Signals;
  sigemptyset(&Signals);
  sigaddset(&Signals, SIGINT);
  sigaddset(&Signals, SIGTERM);
  // The signals are blocked before any thread is started, so every later thread inherits the mask
  // and the signals reach only the sigwait below.
  pthread_sigmask(SIG_BLOCK, &Signals, nullptr);
  // With SIGPIPE ignored, writing to a closed pipe or socket fails with an error instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);

  QCoreApplication App(argc, argv);
  QCoreApplication::setApplicationName("tavolind-demo-server");
  QCommandLineParser Parser;
  Parser.setApplicationDescription(
      "Local RIS server (REST interface below /api, server version 9) with deterministic sample data.\n"
      "Plain HTTP is served on loopback only; --tls serves HTTPS with a test CA made at start.\n"
      "Admin endpoints (loopback only): GET /admin/state, GET /admin/scenario,\n"
      "POST /admin/scenario?set=A,B | ?add=X | ?remove=X, POST /admin/reset.\n\n" +
      DemoScenarioHelp());
  Parser.addHelpOption();
  Parser.addOptions({
      {"host", "Address to listen on (default 127.0.0.1).", "HOST", "127.0.0.1"},
      {"port", "Port; 0 picks a free one (default 0).", "N", "0"},
      {"port-file", "Write the port to FILE once listening.", "FILE"},
      {"tls", "Serve HTTPS with the generated test certificate authority."},
      {"cert-dir", "Write ca.pem, server.pem and signer.pem to DIR.", "DIR"},
      {"user", "User name expected in basic authentication (default demo).", "U", "demo"},
      {"password", "Password expected in basic authentication (default demo).", "P", "demo"},
      {"userid", "User ID reported by /api/info (default 4711).", "ID", "4711"},
      {"scenario", "Activate a scenario (repeatable), see below.", "NAME"},
      {"scale", "Benchmark data: MEETINGS meetings with ITEMS agenda items of DOCS documents of BYTES bytes.",
       "MEETINGS,ITEMS,DOCS,BYTES"},
      {"today", "Anchor date of the sample data (default: today in UTC).", "YYYY-MM-DD"},
      {"update-version", "Version offered by /download/tavolind/update.txt (default 1.0.1.0).", "V", "1.0.1.0"},
      {"signer-name", "Common name of the installer's signing certificate.", "NAME", "Tavolind Demo"},
      {"control-stdin", "Read admin commands from standard input; end of input stops the server."},
      {"latency", "Every answer waits MS milliseconds (a distant server).", "MS", "0"},
      {"static-contents", "Contents and word lists from a table made at start, without per-request work "
                          "(benchmarks; later changes of the data do not reach them)."},
      {"verbose", "Log every request to standard error."},
  });
  Parser.process(App);
  // The server takes no positional arguments; the first one found is named in the message.
  if (!Parser.positionalArguments().isEmpty())
    Usage(QStringLiteral("unexpected argument %1").arg(Parser.positionalArguments().first()));

  TDemoServerConfig Config;
  Config.Host = Parser.value("host");
  bool PortOk = false;
  Config.Port = Parser.value("port").toInt(&PortOk);
  if (!PortOk || Config.Port < 0 || Config.Port > 65535)
    Usage(QStringLiteral("--port expects 0-65535"));
  Config.Tls = Parser.isSet("tls");
  // Without --tls only the three loopback spellings are accepted as the host.
  if (!Config.Tls && !IsLoopbackHost(Config.Host))
    Usage(QStringLiteral("plain HTTP is served on loopback only; use --tls for %1").arg(Config.Host));
  Config.User = Parser.value("user");
  Config.Password = Parser.value("password");
  Config.UpdateVersion = Parser.value("update-version");
  Config.Verbose = Parser.isSet("verbose");
  Config.StaticContents = Parser.isSet("static-contents");
  bool LatencyOk = false;
  Config.LatencyMs = Parser.value("latency").toInt(&LatencyOk);
  if (!LatencyOk || Config.LatencyMs < 0 || Config.LatencyMs > 60000)
    Usage(QStringLiteral("--latency expects 0-60000 (milliseconds)"));

  TDemoDataOptions Data;
  // --today must be an ISO date; when it is absent, the current UTC date is used.
  Data.Today = Parser.isSet("today") ? QDate::fromString(Parser.value("today"), Qt::ISODate)
                                     : QDateTime::currentDateTimeUtc().date();
  if (!Data.Today.isValid())
    Usage(QStringLiteral("--today expects YYYY-MM-DD"));
  if (Parser.isSet("scale"))
    Data.Scale = ParseScale(Parser.value("scale"));

  try {
    TDemoStore Store(Data, Parser.value("userid"));
    // Scenarios are added in command-line order, and the first error message ends the program
    // through Usage with status 2.
    for (const QString &Scenario : Parser.values("scenario")) {
      const QString Error = Store.AddScenario(Scenario);
      if (!Error.isEmpty())
        Usage(Error);
    }
    TDemoPki Pki(Config.Host, Parser.value("signer-name"));
    TDemoServer Server(Store, Pki, Config);
    // Bind returns the port actually bound, so a requested port of 0 is replaced by the free port
    // it picked.
    const int Port = Server.Bind();
    if (Parser.isSet("cert-dir"))
      Pki.WriteTo(Parser.value("cert-dir"));
    if (Parser.isSet("port-file")) {
      // QSaveFile writes to a temporary file and only replaces the target on commit, so a reader
      // polling the port file sees either nothing or the full line.
      QSaveFile File(Parser.value("port-file"));
      const QByteArray Text = QByteArray::number(Port) + "\n";
      if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size() || !File.commit())
        throw std::runtime_error("cannot write the port file");
    }
    // The PORT and URL lines on stdout announce that the server is listening.
    PrintLine("PORT " + QByteArray::number(Port));
    PrintLine("URL " + Server.BaseUrl().toUtf8());

    // The thread copies the signal set and refers to the server, and it stops the server on the
    // first SIGINT or SIGTERM.
    std::thread([&Server, Signals] {
      int Signal = 0;
      sigwait(&Signals, &Signal);
      Server.Stop();
    }).detach();
    if (Parser.isSet("control-stdin"))
      std::thread(ControlLoop, std::ref(Server)).detach();
    // Run blocks until Stop is called by the signal thread or by the control loop.
    Server.Run();
    // The detached signal and control threads still refer to the server: end without unwinding.
    std::fflush(stdout);
    // _Exit does not flush stdio buffers, which is why the flush comes first; the exit status is
    // 0.
    std::_Exit(0);
  } catch (const std::exception &E) {
    std::fprintf(stderr, "tavolind-demo-server: %s\n", E.what());
    return 1;
  }
}
