// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixRsgVisibleHudV1 === reader) delete window.__jixRsgVisibleHudV1; } };
  window.__jixRsgVisibleHudV1 = reader;
}
