-- The game sends a run log again when the first answer was lost; each run log
-- carries a random id in its data (Data[id]), and a repeated id is not stored
-- twice. Logs without an id (older games) are all kept.
ALTER TABLE app_logs ADD COLUMN log_id TEXT COLLATE "C";
CREATE UNIQUE INDEX app_logs_by_log_id ON app_logs (app_id, log_id) WHERE log_id IS NOT NULL;
