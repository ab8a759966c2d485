// JournalAttributionService: the desktop's attribution service. It appends every event, with
// its UTC time and the consent in force, as one JSON line to a file in the data folder
// ("attribution.jsonl"), so milestones can be checked from outside the game. Events sent before
// it starts wait and are written when it does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Fields.h"
#include "services/AttributionService.h"

class AttributionJournal;

class JournalAttributionService : public AttributionService {
  COMPONENT(JournalAttributionService)

 public:
  /// The service's name (authored).
  std::string serviceName = "journal";
  /// File name in the data folder (authored).
  std::string fileName = "attribution.jsonl";

  JournalAttributionService();
  ~JournalAttributionService() override;
  void Describe(Fields& f) override;

  void Init() override;
  void SendEvent(const std::string& name) override;
  void SetConsent(bool consent) override { _consent = consent; }
  std::string ServiceName() const override;
  /// Organic installs only: the journal knows whether it started, nothing of campaigns.
  AttributionData Data() const override;

  bool initialized() const { return _journal != nullptr; }
  bool consent() const { return _consent; }
  /// Names of the events recorded so far in this process, in order.
  const std::vector<std::string>& sent() const { return _sent; }

 private:
  struct Waiting {
    std::string name;
    int64_t unixMilliseconds;
    bool consent;
  };
  std::unique_ptr<AttributionJournal> _journal;
  std::vector<Waiting> _waiting;
  std::vector<std::string> _sent;
  bool _consent = true;
};
