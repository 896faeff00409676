-- Each name's two confusable skeletons, each unique (NULLs do not collide), as
-- in the SQLite schema; the server fills them in for older rows at start.
ALTER TABLE app_users ADD COLUMN skeleton TEXT COLLATE "C";
ALTER TABLE app_users ADD COLUMN folded_skeleton TEXT COLLATE "C";
CREATE UNIQUE INDEX app_users_by_skeleton ON app_users (skeleton);
CREATE UNIQUE INDEX app_users_by_folded_skeleton ON app_users (folded_skeleton);
