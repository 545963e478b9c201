// Placeholder until the real reader arrives: creates its page object and posts nothing.
{
  const reader = { stop() { if (window.__jixRsgFeatureQuoteV1 === reader) delete window.__jixRsgFeatureQuoteV1; } };
  window.__jixRsgFeatureQuoteV1 = reader;
}
