-- Names that pass for each other: beside each name its two confusable skeletons
-- (server/tasks/UsernameRules), each unique, so that two players can never hold
-- look-alike names, not even when two renames race. SQL cannot compute them:
-- the server fills them in for older rows when it starts (rows left NULL
-- where an older name already holds the skeleton).
ALTER TABLE app_users ADD COLUMN skeleton TEXT;
ALTER TABLE app_users ADD COLUMN folded_skeleton TEXT;
CREATE UNIQUE INDEX app_users_by_skeleton ON app_users(skeleton);
CREATE UNIQUE INDEX app_users_by_folded_skeleton ON app_users(folded_skeleton);
