// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixT9H5ObserverV1 === reader) delete window.__jixT9H5ObserverV1; } };
  window.__jixT9H5ObserverV1 = reader;
}
