-- Fills a migrated PostgreSQL server database with the load test's filler
-- players and records, as cryptsum_server_bench_seed does for SQLite: board
-- "Bench_1k" with 1,000 records, "Bench_10k" with 10,000 and "Bench_1m" with
-- 1,000,000, values
-- 0..99,999 with many ties, times spread over a day.
-- Usage: psql -v ON_ERROR_STOP=1 -f pg_seed.sql URL
BEGIN;
INSERT INTO app_accounts (id, name, password_hash, time_created)
VALUES (1000000000, 'bench-filler', '!', 0) ON CONFLICT DO NOTHING;
INSERT INTO boards (name) VALUES ('Bench_1k'), ('Bench_10k'), ('Bench_1m') ON CONFLICT DO NOTHING;
-- Each filler name is its own skeleton, so that no start-up fills them in.
INSERT INTO app_users (id, app_id, username, passcode_salt, passcode_hash, time_created,
                       skeleton, folded_skeleton)
SELECT 1000000000 + i, 1000000000, 'filler' || lpad(i::text, 7, '0'), '\x00', '\x00', 0,
       'filler' || lpad(i::text, 7, '0'), 'filler' || lpad(i::text, 7, '0')
FROM generate_series(1, 1000000) AS i;
INSERT INTO records (board_id, app_user_id, app_id, value, data, time_created, time_updated)
SELECT b.id, 1000000000 + i, 1000000000, abs(hashint8(i::bigint)) % 100000, '{}',
       1700000000 + abs(hashint8(i::bigint + 7)) % 86400,
       1700000000 + abs(hashint8(i::bigint + 7)) % 86400
FROM generate_series(1, 1000000) AS i
CROSS JOIN boards b
WHERE b.name = 'Bench_1m' OR (b.name = 'Bench_1k' AND i <= 1000)
   OR (b.name = 'Bench_10k' AND i <= 10000);
-- The rank counts, built as the schema migration builds them.
DELETE FROM board_counts;
INSERT INTO board_counts (board_id, level, bucket, count)
SELECT r.board_id, l.level, r.value >> (4 * l.level), COUNT(*)
FROM records r CROSS JOIN generate_series(0, 15) AS l(level)
GROUP BY r.board_id, l.level, r.value >> (4 * l.level);
COMMIT;
ANALYZE;
