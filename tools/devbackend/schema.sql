-- Database of the local backend stand-in: the cloud form of every synced
-- table, the accounts and sessions of the stand-in's sign-in, the records of
-- the file store, the row-level policies that keep companies apart and give
-- each role its part of its company, and the stored procedures the program
-- calls.
--
-- Loaded by devbackend-ctl.sh into a fresh database owned by devbackend_owner,
-- connected as that role. The roles themselves are created by the script:
--   devbackend_owner   owns every object; the server connects as it and uses
--                      it directly only for sign-in, file records and resets.
--   devbackend_api     has no login; every REST request and procedure call of
--                      the office, the operator or a signed-out caller runs
--                      as it (SET LOCAL ROLE), so the policies below apply.
--   devbackend_client  has no login; the requests of a client run as it. It
--                      lacks the read privilege on the password columns of
--                      other accounts (see "Privileges" below).
--   devbackend_technician  has no login; the requests of a technician run as
--                      it. It lacks the read privilege on every password
--                      column; its own hash it reads through
--                      auth.own_technician_login_password().
-- Per request the server sets request.company_code, request.user_id and
-- request.session_id (transaction-local) from the verified access token.
--
-- Cloud tables differ from the local ones: date-times are `timestamp without
-- time zone` (the program sends local ISO texts), booleans are boolean, file
-- columns hold object paths, two child tables carry company_code, and only
-- the three intervention child tables reference their parent (rows of other
-- tables arrive in any order, as on the devices).

\set ON_ERROR_STOP on
SET client_min_messages = warning;

CREATE SCHEMA auth;
CREATE SCHEMA storage;

-- Request context -----------------------------------------------------------

CREATE FUNCTION auth.request_company() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT coalesce(current_setting('request.company_code', true), '')
$$;

-- Accounts of the stand-in's sign-in ---------------------------------------

-- One account per company and login e-mail (the operator's under the company
-- code SUPERADMIN). source_secret is the stored password hash that the
-- account was last verified against and subject_id the id of the synced row
-- that held it (company_licenses, technicians or clients; NULL for the
-- operator); the account stays valid while that row still holds the login
-- and the hash (and, for a technician, is active).
CREATE TABLE auth.users (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  email text NOT NULL UNIQUE,
  encrypted_password text NOT NULL,
  company_code text NOT NULL,
  login_email text NOT NULL,
  app_role text NOT NULL,
  source_secret text,
  subject_id bigint,
  created_at timestamptz NOT NULL DEFAULT now(),
  updated_at timestamptz NOT NULL DEFAULT now(),
  last_sign_in_at timestamptz,
  UNIQUE (company_code, login_email)
);

CREATE TABLE auth.sessions (
  id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
  user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  revoked_at timestamptz
);

-- Refresh tokens are kept only as their SHA-256; each is usable once.
CREATE TABLE auth.refresh_tokens (
  token_hash text PRIMARY KEY,
  session_id uuid NOT NULL REFERENCES auth.sessions (id) ON DELETE CASCADE,
  created_at timestamptz NOT NULL DEFAULT now(),
  used_at timestamptz
);

-- File store records ----------------------------------------------------------

-- An upload URL was handed out; the bytes wait under pending/ until commit.
CREATE TABLE storage.pending_uploads (
  path text PRIMARY KEY,
  content_type text NOT NULL,
  size bigint NOT NULL,
  requested_by uuid,
  requested_at timestamptz NOT NULL DEFAULT now()
);

-- A committed object, readable through download URLs.
CREATE TABLE storage.objects (
  path text PRIMARY KEY,
  bucket text NOT NULL,
  content_type text NOT NULL,
  size bigint NOT NULL,
  committed_by uuid,
  committed_at timestamptz NOT NULL DEFAULT now()
);

-- Synced tables, in the order the program pulls them ------------------------

CREATE TABLE public.company_licenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL UNIQUE,
  company_name text NOT NULL,
  activated_at timestamp without time zone NOT NULL,
  admin_email text,
  admin_password text,
  demo_rows jsonb,
  deletion_scheduled_for timestamp without time zone
);

CREATE TABLE public.clients (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  address text,
  city text,
  province text,
  latitude double precision,
  longitude double precision,
  phone text,
  contact_name text,
  contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  notice_hours bigint NOT NULL DEFAULT 24,
  login_email text,
  login_password text,
  notes text,
  language text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.client_contract_stations (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  article_code text,
  qr_code_value text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (client_id, activity_type, station_code)
);

CREATE TABLE public.technicians (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  full_name text NOT NULL,
  technician_code text NOT NULL,
  phone_number text,
  login_email text,
  login_password text,
  hire_date timestamp without time zone,
  is_active boolean NOT NULL DEFAULT true,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_attendances (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  technician_id bigint NOT NULL,
  technician_name text NOT NULL,
  clock_in_at timestamp without time zone NOT NULL,
  clock_in_rounded timestamp without time zone NOT NULL,
  clock_out_at timestamp without time zone,
  clock_out_rounded timestamp without time zone,
  break_minutes bigint NOT NULL DEFAULT 0,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.technician_expenses (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  attendance_id bigint NOT NULL,
  technician_id bigint NOT NULL,
  amount double precision NOT NULL,
  description text,
  reimbursed boolean NOT NULL DEFAULT false,
  reimbursed_at timestamp without time zone,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.interventions (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text NOT NULL,
  client_address text,
  client_contact_name text,
  client_contact_phone text,
  qr_code_required boolean NOT NULL DEFAULT false,
  assigned_technician text,
  scheduled_at timestamp without time zone,
  office_notes text,
  start_latitude double precision,
  start_longitude double precision,
  started_at timestamp without time zone,
  end_latitude double precision,
  end_longitude double precision,
  ended_at timestamp without time zone,
  technician_notes text,
  technician_signature_path text,
  client_signature_path text,
  pdf_remote_path text,
  status text NOT NULL DEFAULT 'inProgress',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  approved_at timestamp without time zone,
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone
);

CREATE TABLE public.intervention_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  activity_type text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type)
);

CREATE TABLE public.custom_activity_types (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  name text NOT NULL,
  default_article_code text,
  sort_order bigint NOT NULL DEFAULT 0,
  archived boolean NOT NULL DEFAULT false,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.intervention_custom_activities (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  custom_activity_id bigint NOT NULL,
  name text NOT NULL,
  completed boolean NOT NULL DEFAULT false,
  completed_at timestamp without time zone,
  note text,
  selected_article_code text,
  UNIQUE (intervention_id, custom_activity_id)
);

CREATE TABLE public.intervention_stations (
  id bigint PRIMARY KEY,
  intervention_id bigint NOT NULL REFERENCES public.interventions (id) ON DELETE CASCADE,
  activity_type text NOT NULL,
  station_code text NOT NULL,
  label text NOT NULL,
  unlocked_by_qr boolean NOT NULL DEFAULT false,
  verified boolean NOT NULL DEFAULT false,
  bait_consumption text,
  anomaly text NOT NULL DEFAULT 'none',
  anomaly_photo_path text,
  confirmed_at timestamp without time zone,
  selected_article_code text,
  UNIQUE (intervention_id, activity_type, station_code)
);

CREATE TABLE public.warehouse_stock_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  article_code text NOT NULL,
  article_name text NOT NULL,
  unit text NOT NULL,
  quantity_on_hand double precision NOT NULL DEFAULT 0.0,
  UNIQUE (company_code, article_code)
);

CREATE TABLE public.warehouse_movements (
  id bigint PRIMARY KEY,
  intervention_id bigint,
  company_code text NOT NULL,
  article_code text NOT NULL,
  quantity double precision NOT NULL,
  reason text NOT NULL,
  occurred_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.tickets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint NOT NULL,
  title text NOT NULL,
  description text NOT NULL,
  status text NOT NULL DEFAULT 'open',
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.ticket_messages (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  ticket_id bigint NOT NULL,
  sender text NOT NULL,
  message text NOT NULL,
  sent_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.adulticide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  kml_remote_path text,
  technician_path_encoded text,
  technician_path_points_gz text,
  length_meters double precision NOT NULL DEFAULT 0.0,
  tracking_status text NOT NULL DEFAULT 'notStarted',
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  started_at timestamp without time zone,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

CREATE TABLE public.larvicide_campaigns (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  client_id bigint,
  client_name text,
  name text NOT NULL,
  assigned_technician text,
  approval_status text NOT NULL DEFAULT 'notSubmitted',
  rejection_note text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  completed_at timestamp without time zone,
  approved_at timestamp without time zone
);

-- A campaign's points go with it: the program deletes only the campaign's
-- cloud row.
CREATE TABLE public.larvicide_points (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  campaign_id bigint NOT NULL REFERENCES public.larvicide_campaigns (id) ON DELETE CASCADE,
  latitude double precision NOT NULL,
  longitude double precision NOT NULL,
  treated boolean NOT NULL,
  recorded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.article_categories (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  name text NOT NULL,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, name)
);

CREATE TABLE public.article_catalog_items (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  code text NOT NULL,
  name text NOT NULL,
  category text NOT NULL DEFAULT 'Altro',
  photo_placeholder text,
  registration_number text NOT NULL DEFAULT 'N/A',
  active_ingredient text NOT NULL DEFAULT '',
  standard_dose double precision NOT NULL DEFAULT 0.0,
  unit text NOT NULL DEFAULT 'pz',
  critical_stock_threshold double precision NOT NULL DEFAULT 500.0,
  target_activity_type text,
  UNIQUE (company_code, code)
);

CREATE TABLE public.client_documents (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  client_id bigint NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  visible_to_technician boolean NOT NULL DEFAULT false,
  is_read_by_client boolean NOT NULL DEFAULT false,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_material_safety_sheets (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  title text NOT NULL,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  file_type text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_branding_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  display_name text,
  address text,
  vat_number text,
  phone text,
  email text,
  website text,
  footer_note text,
  logo_remote_path text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_attendance_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  gps_check_enabled boolean NOT NULL DEFAULT false,
  latitude double precision,
  longitude double precision,
  radius_meters double precision NOT NULL DEFAULT 100.0,
  holiday_country_code text NOT NULL DEFAULT '',
  holiday_subdivision_code text,
  holidays_checked_at timestamp without time zone,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_certifications (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  title text NOT NULL,
  remote_storage_path text,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_vehicles (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO',
  plate text NOT NULL,
  make text NOT NULL DEFAULT '',
  model text NOT NULL DEFAULT '',
  assigned_technician_name text,
  insurance_expires_at timestamp without time zone,
  inspection_expires_at timestamp without time zone,
  road_tax_expires_at timestamp without time zone,
  maintenance_expires_at timestamp without time zone,
  notes text,
  created_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_payroll_settings (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'DEMO' UNIQUE,
  night_percent double precision NOT NULL DEFAULT 0.0,
  holiday_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_percent double precision NOT NULL DEFAULT 0.0,
  overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_overtime_percent double precision NOT NULL DEFAULT 0.0,
  holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  night_holiday_overtime_percent double precision NOT NULL DEFAULT 0.0,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE TABLE public.company_holidays (
  id bigint PRIMARY KEY,
  company_code text NOT NULL,
  date timestamp without time zone NOT NULL,
  name text NOT NULL,
  status text NOT NULL DEFAULT 'proposed',
  source text NOT NULL DEFAULT 'manual',
  country_code text NOT NULL DEFAULT '',
  subdivision_code text,
  fetched_at timestamp without time zone,
  reviewed_at timestamp without time zone,
  reviewed_by text,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  UNIQUE (company_code, date, name)
);

CREATE TABLE public.app_releases (
  id bigint PRIMARY KEY,
  company_code text NOT NULL DEFAULT 'PLATFORM',
  platform text NOT NULL,
  version_label text NOT NULL,
  note text,
  file_name text NOT NULL,
  remote_storage_path text NOT NULL,
  uploaded_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP,
  file_ready_at timestamp without time zone
);

CREATE TABLE public.super_admin_settings (
  id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
  slug text NOT NULL DEFAULT 'SUPERADMIN' UNIQUE,
  password_hash text NOT NULL,
  updated_at timestamp without time zone NOT NULL DEFAULT LOCALTIMESTAMP
);

CREATE INDEX ON public.intervention_activities (intervention_id);
CREATE INDEX ON public.intervention_custom_activities (intervention_id);
CREATE INDEX ON public.intervention_stations (intervention_id);
CREATE INDEX ON public.interventions (client_id);
CREATE INDEX ON public.warehouse_movements (intervention_id);
CREATE INDEX ON public.ticket_messages (ticket_id);
CREATE INDEX ON public.larvicide_points (campaign_id);

-- The account behind a request ------------------------------------------------

-- Whether the synced row an account was verified against still holds the
-- login and the password hash it was verified with: a changed password, a
-- removed row or a deactivated technician ends the account's access.
CREATE FUNCTION auth.account_is_valid(account uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT coalesce((
    SELECT CASE u.app_role
      WHEN 'superAdmin' THEN
        coalesce((SELECT s.password_hash FROM public.super_admin_settings s
                  WHERE s.slug = 'SUPERADMIN' AND s.password_hash LIKE 'pbkdf2$%'), '')
          = coalesce(u.source_secret, '')
      WHEN 'office' THEN EXISTS (
        SELECT 1 FROM public.company_licenses c
        WHERE c.company_code = u.company_code AND lower(btrim(c.admin_email)) = u.login_email
          AND c.admin_password = u.source_secret)
      WHEN 'technician' THEN EXISTS (
        SELECT 1 FROM public.technicians t
        WHERE t.id = u.subject_id AND t.company_code = u.company_code
          AND lower(t.login_email) = u.login_email AND t.is_active AND t.login_password = u.source_secret)
      WHEN 'client' THEN EXISTS (
        SELECT 1 FROM public.clients c
        WHERE c.id = u.subject_id AND c.company_code = u.company_code
          AND lower(c.login_email) = u.login_email AND c.login_password = u.source_secret)
      ELSE false
    END
    FROM auth.users u WHERE u.id = account
  ), false)
$$;

-- The account of the request's open session, if it may act: the office and
-- the operator while their session is open, a technician or a client only
-- while its account is also valid.
CREATE FUNCTION auth.request_account() RETURNS SETOF auth.users
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT u.* FROM auth.sessions s JOIN auth.users u ON u.id = s.user_id
  WHERE s.id = nullif(current_setting('request.session_id', true), '')::uuid
    AND u.id = nullif(current_setting('request.user_id', true), '')::uuid
    AND s.revoked_at IS NULL
    AND u.company_code = auth.request_company()
    AND (u.app_role NOT IN ('technician', 'client') OR auth.account_is_valid(u.id))
$$;

-- superAdmin, office, technician or client; NULL when the request may not act.
CREATE FUNCTION auth.request_role() RETURNS text
LANGUAGE sql STABLE AS $$
  SELECT app_role FROM auth.request_account()
$$;

-- The id of the client row of a client's request, else NULL.
CREATE FUNCTION auth.request_client() RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT subject_id FROM auth.request_account() WHERE app_role = 'client'
$$;

-- The id of the technician row of a technician's request, else NULL.
CREATE FUNCTION auth.request_technician() RETURNS bigint
LANGUAGE sql STABLE AS $$
  SELECT subject_id FROM auth.request_account() WHERE app_role = 'technician'
$$;

-- Whether a row with that id is stored, whoever may see it: the insert check
-- of an upsert that may only update (the update's own checks then decide).
CREATE FUNCTION auth.row_exists(relation regclass, row_id bigint) RETURNS boolean
LANGUAGE plpgsql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
DECLARE found boolean;
BEGIN
  EXECUTE format('SELECT EXISTS (SELECT 1 FROM %s WHERE id = $1)', relation) INTO found USING row_id;
  RETURN found;
END
$$;

-- Rows that a role may update only in part: the columns it does not own keep
-- their stored values, whatever the write carries. The program upserts whole
-- rows, so its own writes (also from a copy older than the cloud's) land with
-- only the owned columns taken from them. Arguments: the role, then the
-- columns it owns.
CREATE FUNCTION auth.keep_columns_not_owned() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF auth.request_role() IS DISTINCT FROM TG_ARGV[0] THEN
    RETURN NEW;
  END IF;
  RETURN jsonb_populate_record(NEW, to_jsonb(OLD) - TG_ARGV[1:]);
END
$$;

-- Row-level policies ----------------------------------------------------------
--
-- Each role's access, as the program's screens of that role read and write:
--   operator    every row of every company;
--   office      every row of its company;
--   technician  reads every row of its company (of client documents, those
--               visible to technicians); writes the field work
--               (interventions and their children, stock and movements,
--               campaigns and their points, contract stations' QR codes),
--               its own attendance and expenses, its own password, and
--               holiday proposals;
--   client      reads its company's registry row, catalogue, branding,
--               certifications and safety sheets, and the rows of its own
--               client: the client row, its interventions with their
--               children and movements, tickets and their messages,
--               campaigns and points, documents; writes its tickets and
--               messages, its documents' read marks and its own password
--               and language.
-- The account functions stand in scalar subqueries so that they run once per
-- statement, not once per row. psql fills in these variables:

\set role '(SELECT auth.request_role())'
\set company 'auth.request_company()'
\set own_client '(SELECT auth.request_client())'
\set own_technician '(SELECT auth.request_technician())'

-- Every table with a company column: the operator and the company's office
-- all rows, the company's technicians reading. Each table also gets an index
-- on its company column.
DO $$
DECLARE t text;
BEGIN
  FOR t IN SELECT c.relname FROM pg_class c
           JOIN pg_namespace n ON n.oid = c.relnamespace
           JOIN pg_attribute a ON a.attrelid = c.oid AND a.attname = 'company_code'
           WHERE n.nspname = 'public' AND c.relkind = 'r'
             AND c.relname NOT IN ('app_releases')
  LOOP
    EXECUTE format('CREATE INDEX ON public.%I (company_code)', t);
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format($p$CREATE POLICY full_access ON public.%I
      USING ((SELECT auth.request_role()) = 'superAdmin'
             OR ((SELECT auth.request_role()) = 'office' AND company_code = auth.request_company()))
      WITH CHECK ((SELECT auth.request_role()) = 'superAdmin'
             OR ((SELECT auth.request_role()) = 'office' AND company_code = auth.request_company()))$p$, t);
    EXECUTE format($p$CREATE POLICY technician_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
  END LOOP;
END
$$;

-- Only the operator removes a company.
CREATE POLICY operator_removes_companies ON public.company_licenses AS RESTRICTIVE
  FOR DELETE USING (:role = 'superAdmin');

-- Technicians: the field work of their company.
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['interventions', 'warehouse_stock_items', 'warehouse_movements',
                           'larvicide_campaigns', 'adulticide_campaigns', 'larvicide_points']
  LOOP
    EXECUTE format($p$CREATE POLICY technician_inserts ON public.%I FOR INSERT
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
    EXECUTE format($p$CREATE POLICY technician_updates ON public.%I FOR UPDATE
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company())$p$, t);
  END LOOP;
  -- Its own shifts and expenses, which it also deletes.
  FOREACH t IN ARRAY ARRAY['technician_attendances', 'technician_expenses']
  LOOP
    EXECUTE format($p$CREATE POLICY technician_own_rows ON public.%I
      USING ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company()
             AND technician_id = (SELECT auth.request_technician()))
      WITH CHECK ((SELECT auth.request_role()) = 'technician' AND company_code = auth.request_company()
             AND technician_id = (SELECT auth.request_technician()))$p$, t);
  END LOOP;
END
$$;

-- Undoing an activity removes its stock discharge.
CREATE POLICY technician_deletes ON public.warehouse_movements FOR DELETE
  USING (:role = 'technician' AND company_code = :company);

-- Rows a role may update only in part: among the company's rows, those for
-- which reach holds, taking from each write only the columns the role owns
-- (the others keep their stored values). The program upserts whole rows,
-- and an upsert passes the insert check also when it ends in an update: the
-- insert check admits the reached rows that are already stored.
CREATE PROCEDURE pg_temp.allow_partial_updates(tbl text, app_role text, reach text, owned text[])
LANGUAGE plpgsql AS $$
DECLARE
  reached text := format('(SELECT auth.request_role()) = %L AND company_code = auth.request_company() AND %s',
                         app_role, reach);
BEGIN
  EXECUTE format('CREATE POLICY %I ON public.%I FOR INSERT WITH CHECK (%s AND auth.row_exists(%L, id))',
                 app_role || '_upserts_stored_rows', tbl, reached, 'public.' || tbl);
  EXECUTE format('CREATE POLICY %I ON public.%I FOR UPDATE USING (%s) WITH CHECK (%s)',
                 app_role || '_updates_owned_columns', tbl, reached, reached);
  EXECUTE format('CREATE TRIGGER %I BEFORE UPDATE ON public.%I FOR EACH ROW
                  EXECUTE FUNCTION auth.keep_columns_not_owned(%s)',
                 app_role || '_keeps_columns_not_owned', tbl,
                 (SELECT string_agg(quote_literal(c), ', ') FROM unnest(ARRAY[app_role] || owned) c));
END
$$;

-- Its own row, of which it owns only the password; the QR code that the
-- first scan of a station enrols on its contract; holidays that the recheck
-- of its device proposes or refreshes (their review stays the office's).
CALL pg_temp.allow_partial_updates('technicians', 'technician', 'id = (SELECT auth.request_technician())',
                                   ARRAY['login_password']);
CALL pg_temp.allow_partial_updates('client_contract_stations', 'technician', 'true', ARRAY['qr_code_value']);
CALL pg_temp.allow_partial_updates('company_holidays', 'technician', 'true',
                                   ARRAY['source', 'country_code', 'subdivision_code', 'fetched_at', 'updated_at']);
CREATE POLICY technician_proposes_holidays ON public.company_holidays FOR INSERT
  WITH CHECK (:role = 'technician' AND company_code = :company
              AND status = 'proposed' AND reviewed_at IS NULL AND reviewed_by IS NULL);

-- Clients: the company rows their portal shows ...
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['company_licenses', 'article_catalog_items', 'company_branding_settings',
                           'company_certifications', 'company_material_safety_sheets']
  LOOP
    EXECUTE format($p$CREATE POLICY client_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'client' AND company_code = auth.request_company())$p$, t);
  END LOOP;
  -- ... and the rows of their own client.
  FOREACH t IN ARRAY ARRAY['interventions', 'tickets', 'adulticide_campaigns', 'larvicide_campaigns',
                           'client_documents']
  LOOP
    EXECUTE format($p$CREATE POLICY client_reads ON public.%I FOR SELECT
      USING ((SELECT auth.request_role()) = 'client' AND company_code = auth.request_company()
             AND client_id = (SELECT auth.request_client()))$p$, t);
  END LOOP;
END
$$;

-- A client document reaches a technician only when the office marked it
-- visible to technicians: the switch keeps the others off their devices.
CREATE POLICY technician_sees_visible_documents ON public.client_documents AS RESTRICTIVE FOR SELECT
  USING (:role IS DISTINCT FROM 'technician' OR visible_to_technician);

-- Rows that belong to a client through their parent: visible when the parent
-- is (the parent's own policies decide).
CREATE POLICY client_reads ON public.warehouse_movements FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id));
CREATE POLICY client_reads ON public.ticket_messages FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id));
CREATE POLICY client_reads ON public.larvicide_points FOR SELECT
  USING (:role = 'client' AND company_code = :company
         AND EXISTS (SELECT 1 FROM public.larvicide_campaigns c WHERE c.id = campaign_id));

-- Its own client row, of which it owns its password and language; the read
-- mark of its documents; its tickets, which it opens and closes; its
-- messages on its tickets, in its own name (a message once sent stays as it
-- is: a push sent again changes nothing).
CREATE POLICY client_own_row ON public.clients FOR SELECT
  USING (:role = 'client' AND company_code = :company AND id = :own_client);
CALL pg_temp.allow_partial_updates('clients', 'client', 'id = (SELECT auth.request_client())',
                                   ARRAY['login_password', 'language']);
CALL pg_temp.allow_partial_updates('client_documents', 'client', 'client_id = (SELECT auth.request_client())',
                                   ARRAY['is_read_by_client']);
CALL pg_temp.allow_partial_updates('tickets', 'client', 'client_id = (SELECT auth.request_client())',
                                   ARRAY['status']);
CREATE POLICY client_opens_tickets ON public.tickets FOR INSERT
  WITH CHECK (:role = 'client' AND company_code = :company AND client_id = :own_client);
CALL pg_temp.allow_partial_updates(
  'ticket_messages', 'client',
  $$sender = 'client' AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id)$$, '{}');
CREATE POLICY client_writes_messages ON public.ticket_messages FOR INSERT
  WITH CHECK (:role = 'client' AND company_code = :company AND sender = 'client'
              AND EXISTS (SELECT 1 FROM public.tickets k WHERE k.id = ticket_id));

-- Intervention children have no company column: a child row belongs to the
-- company (and the client) of its intervention and is reached only through
-- it. The reference cascades, so a deleted intervention takes its children
-- along and a later intervention with the same id never finds any. The
-- parent must be in the cloud before its children.
DO $$
DECLARE t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['intervention_activities', 'intervention_custom_activities',
                           'intervention_stations']
  LOOP
    EXECUTE format('ALTER TABLE public.%I ENABLE ROW LEVEL SECURITY', t);
    EXECUTE format($p$CREATE POLICY parent_visible ON public.%I FOR SELECT
      USING (EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY field_work_inserts ON public.%I FOR INSERT
      WITH CHECK ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
                  AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY field_work_updates ON public.%I FOR UPDATE
      USING ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
             AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))
      WITH CHECK ((SELECT auth.request_role()) IN ('superAdmin', 'office', 'technician')
                  AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
    EXECUTE format($p$CREATE POLICY office_deletes ON public.%I FOR DELETE
      USING ((SELECT auth.request_role()) IN ('superAdmin', 'office')
             AND EXISTS (SELECT 1 FROM public.interventions i WHERE i.id = intervention_id))$p$, t);
  END LOOP;
END
$$;

-- Installer releases are read by every signed-in user and written by the
-- operator alone.
ALTER TABLE public.app_releases ENABLE ROW LEVEL SECURITY;
CREATE POLICY releases_read ON public.app_releases FOR SELECT USING (:role IS NOT NULL);
CREATE POLICY releases_write ON public.app_releases
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');

-- The operator's settings hold the operator's password hash.
ALTER TABLE public.super_admin_settings ENABLE ROW LEVEL SECURITY;
CREATE POLICY operator_only ON public.super_admin_settings
  USING (:role = 'superAdmin') WITH CHECK (:role = 'superAdmin');

-- Whether a row the caller may read refers to the object at that path: the
-- files a client's program fetches are those of its own rows and its
-- portal's (the file store asks this as the caller).
CREATE FUNCTION auth.file_is_referenced(object_path text) RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT EXISTS (SELECT 1 FROM public.interventions
                 WHERE object_path IN (technician_signature_path, client_signature_path, pdf_remote_path))
      OR EXISTS (SELECT 1 FROM public.intervention_stations WHERE anomaly_photo_path = object_path)
      OR EXISTS (SELECT 1 FROM public.client_documents WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_material_safety_sheets WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_certifications WHERE remote_storage_path = object_path)
      OR EXISTS (SELECT 1 FROM public.company_branding_settings WHERE logo_remote_path = object_path)
      OR EXISTS (SELECT 1 FROM public.adulticide_campaigns WHERE kml_remote_path = object_path)
      OR EXISTS (SELECT 1 FROM public.article_catalog_items WHERE photo_placeholder = object_path)
$$;

-- A technician's own password hash, which its device needs to sign its user
-- in offline; the technician's request role reads no password column itself,
-- so no other account's hash reaches its devices (the REST layer answers
-- this value in the technician's own row only).
CREATE FUNCTION auth.own_technician_login_password() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT t.login_password FROM public.technicians t WHERE t.id = auth.request_technician()
$$;

-- Stored procedures -----------------------------------------------------------

-- True while the caller's session is open and its account valid
-- (auth.account_is_valid): a changed password, a removed or deactivated
-- account ends the session.
CREATE FUNCTION public.current_session_is_valid() RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT coalesce((
    SELECT auth.account_is_valid(s.user_id)
    FROM auth.sessions s
    WHERE s.id = nullif(current_setting('request.session_id', true), '')::uuid AND s.revoked_at IS NULL
  ), false)
$$;

-- The registry row of the caller's company, also where a select would not
-- show it; a client or a technician receives it without the office's
-- password hash.
CREATE FUNCTION public.current_company_license() RETURNS SETOF public.company_licenses
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT c.id, c.company_code, c.company_name, c.activated_at, c.admin_email,
         CASE WHEN auth.request_role() IN ('office', 'superAdmin') THEN c.admin_password END,
         c.demo_rows, c.deletion_scheduled_for
  FROM public.company_licenses c
  WHERE c.company_code = auth.request_company() AND auth.request_role() IS NOT NULL
$$;

-- Privileges of the request roles ---------------------------------------------

GRANT USAGE ON SCHEMA public, auth TO devbackend_api, devbackend_client, devbackend_technician;
GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public
  TO devbackend_api, devbackend_client, devbackend_technician;
GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO devbackend_api, devbackend_client, devbackend_technician;
REVOKE EXECUTE ON ALL FUNCTIONS IN SCHEMA public, auth FROM PUBLIC;
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA public, auth TO devbackend_api, devbackend_client, devbackend_technician;

-- A client reads no password column but its own: the policies show it no
-- technician row and no operator setting, and its company's registry row
-- without the office's hash. A technician reads none of them: not the
-- office's hash, not the clients' and not the other technicians' (its own
-- comes through auth.own_technician_login_password()). A select of "*" by
-- either leaves such a column out; naming it (to read, filter or order) is
-- refused. Writing it stays allowed where the policies allow the row.
DO $$
DECLARE
  hidden text[][] := ARRAY[['devbackend_client', 'company_licenses', 'admin_password'],
                           ['devbackend_client', 'technicians', 'login_password'],
                           ['devbackend_client', 'super_admin_settings', 'password_hash'],
                           ['devbackend_technician', 'company_licenses', 'admin_password'],
                           ['devbackend_technician', 'technicians', 'login_password'],
                           ['devbackend_technician', 'clients', 'login_password'],
                           ['devbackend_technician', 'super_admin_settings', 'password_hash']];
  entry text[];
  readable text;
BEGIN
  FOREACH entry SLICE 1 IN ARRAY hidden
  LOOP
    SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY a.attnum) INTO readable
    FROM pg_attribute a
    WHERE a.attrelid = ('public.' || quote_ident(entry[2]))::regclass AND a.attnum > 0
      AND NOT a.attisdropped AND a.attname <> entry[3];
    EXECUTE format('REVOKE SELECT ON public.%I FROM %I', entry[2], entry[1]);
    EXECUTE format('GRANT SELECT (%s) ON public.%I TO %I', readable, entry[2], entry[1]);
  END LOOP;
END
$$;
