// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = {
    readyForRestart() { return true; },
    stop() { if (window.__jixRsgRoundsV1 === reader) delete window.__jixRsgRoundsV1; },
  };
  window.__jixRsgRoundsV1 = reader;
}
