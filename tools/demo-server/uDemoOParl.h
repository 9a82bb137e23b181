#pragma once
// The demo data as an OParl 1.1 endpoint below /oparl/v1: a System with one body per demo client, their
// organizations (committees and parliamentary groups), persons with memberships, meetings with embedded
// agenda items and files, consultations and papers, and the files' bytes. Lists are paged (limit, page)
// and filtered by modified_since (which also lists removed meetings as deleted). The oparl-fault scenario
// breaks answers for the client's bad-input tests; the busy scenario refuses a file while another one is
// being answered, as it does for RIS contents.

namespace httplib {
class Server;
}
class TDemoStore;
class TDemoOParlApi;

#include <memory>

class TDemoOParl {
public:
  // AStore is not owned; ATls tells the scheme of the id URLs (the host comes from each request);
  // ALatencyMs: how long a file's answer waits (the other answers wait before they are routed).
  TDemoOParl(TDemoStore &AStore, bool ATls, int ALatencyMs);
  ~TDemoOParl();
  // Registers the routes on AServer; this object must outlive the server.
  void Register(httplib::Server &AServer);

private:
  std::unique_ptr<TDemoOParlApi> FApi;
};
