CREATE TABLE IF NOT EXISTS meta(
  tag TEXT NOT NULL,
  value TEXT NOT NULL);--|
CREATE TABLE IF NOT EXISTS instance(
  id INTEGER NOT NULL,
  name TEXT NOT NULL,
  risurl TEXT NOT NULL,
  risusername TEXT NOT NULL,
  rispassword TEXT NOT NULL,
  syncenabled INTEGER NOT NULL);--|
